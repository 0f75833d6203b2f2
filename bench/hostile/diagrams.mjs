// Large and oversized diagrams, a font and a comic: for each, the time from
// the open request until the document (or its message) is shown and the page
// answers again, the slowest answer to a trivial call meanwhile, and the web
// process's peak resident memory. Files are made in a temporary folder.
// Prints figures; never fails.
import { sleep, webProcessRss } from '../../tests/e2e/lib/harness.js';
import { oversized, wideDiagrams } from '../../tests/e2e/lib/hostileDiagrams.js';
import { showDocument } from '../../tests/e2e/lib/page.js';
import { showEach } from './lib/showEach.mjs';

const SHOWN = `const d = document.querySelector('.pane.active .doc-shown');
  if (!d) return false;
  if (d.querySelector('[role=alert]')) return true;
  const img = d.querySelector('img.diagram-picture');
  return !!(img && img.complete && img.naturalWidth);`;

async function figures(k, name, file) {
  const start = Date.now();
  let slowest = 0;
  let peak = 0;
  const end = start + 60000;
  let shown = false;
  try {
    await showDocument(k, file, { timeout: 60000 });
  } catch (error) {
    console.log(`${name}: not shown (${error.message})`);
  }
  while (!shown && Date.now() < end) {
    const asked = Date.now();
    shown = await k.script(SHOWN).catch(() => false);
    slowest = Math.max(slowest, Date.now() - asked);
    peak = Math.max(peak, webProcessRss(k.pid));
    if (!shown) await sleep(100);
  }
  const took = Date.now() - start;
  const asked = Date.now();
  await k.script('return 1').catch(() => undefined);
  const after = Date.now() - asked;
  peak = Math.max(peak, webProcessRss(k.pid));
  console.log(
    `${name.padEnd(16)} ${shown ? 'shown' : 'NOT SHOWN'} after ${took} ms; slowest answer ${slowest} ms, then ${after} ms; web process peak ${Math.round(peak / 2 ** 20)} MB`,
  );
}

await showEach((dir) => ({ ...wideDiagrams(dir), ...oversized(dir) }), figures);
