// Long word-processor documents (sixty thousand paragraphs each): for each,
// the time from the open request until its first pages and the sentence for
// the rest are shown, the slowest answer to a trivial call meanwhile, and the
// web process's peak resident memory. Prints figures; never fails.
import { sleep, webProcessRss } from '../../tests/e2e/lib/harness.js';
import { longDocuments } from '../../tests/e2e/lib/longDocuments.js';
import { showDocument } from '../../tests/e2e/lib/page.js';
import { showEach } from './lib/showEach.mjs';

const SHOWN = `const root = document.querySelector('.pane.active .doc-shown .word-pages')?.shadowRoot;
  return !!root?.querySelector('.paged-rest') || !!document.querySelector('.pane.active .doc-shown [role=alert]');`;

async function figures(k, name, file) {
  const start = Date.now();
  let slowest = 0;
  let peak = 0;
  let shown = false;
  try {
    await showDocument(k, file, { timeout: 60000 });
  } catch (error) {
    console.log(`${name}: not shown (${error.message})`);
  }
  for (const end = start + 60000; !shown && Date.now() < end; ) {
    const asked = Date.now();
    shown = await k.script(SHOWN).catch(() => false);
    slowest = Math.max(slowest, Date.now() - asked);
    peak = Math.max(peak, webProcessRss(k.pid));
    if (!shown) await sleep(100);
  }
  console.log(
    `${name.padEnd(10)} ${shown ? 'shown' : 'NOT SHOWN'} after ${Date.now() - start} ms; slowest answer ${slowest} ms; web process peak ${Math.round(peak / 2 ** 20)} MB`,
  );
}

await showEach(longDocuments, figures);
