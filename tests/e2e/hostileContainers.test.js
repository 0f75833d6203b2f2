// Wide and large containers, names that reorder themselves, and hidden
// names behind links, generated at test time: the page keeps answering, a
// large member never passes through it, and hidden files stay unread.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { launch, newHome, sleep, waitFor } from './lib/harness.js';
import { stillWell as checkWell } from './lib/health.js';
import { showDocument } from './lib/page.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const T = { timeout: 600000 };
const H = { timeout: 120000 };
const RSS_BUDGET = 1536 * 1024 * 1024;

describe('hostile containers', T, () => {
  let k;
  let dir;
  let parts;
  before(async () => {
    const home = newHome();
    dir = home.files;
    // A member of 300 MB of zeros: past what an archive member may unpack to for opening.
    execFileSync('/usr/bin/python3', [path.join(here, '..', 'fixtures', 'containers', 'hostile.py'), dir, '--member-mb', '300']);
    parts = path.join(home.runtime, 'kelvara-parts');
    const args = ['wide.zip', 'large.zip', 'names.zip', 'links.md'].map((f) => path.join(dir, f));
    k = await launch({ home, args });
    await waitFor(async () => (await k.script("return document.querySelectorAll('.doc-row .row').length")) === args.length, 'every document to be listed');
  }, H);
  after(() => k?.close());

  const rows = () =>
    k.script(`return [...document.querySelectorAll('.pane.active .doc-shown .archive-name')].map((b) => b.textContent)`);
  const title = () => k.script("return document.querySelector('.headerbar-title .title')?.title ?? ''");

  const stillWell = (what) => checkWell(k, what, RSS_BUDGET);

  test('a zip of 100,000 members lists its rows in view only and scrolls', async () => {
    await showDocument(k, path.join(dir, 'wide.zip'), { timeout: 60000 });
    await waitFor(async () => (await rows()).includes('m0.txt'), 'the listing', { timeout: 60000 });
    await stillWell('the wide zip');
    assert.ok((await rows()).length < 500, `${(await rows()).length} rows built`);
    await k.script("const l = document.querySelector('.pane.active .doc-shown .archive-list'); l.scrollTop = l.scrollHeight; return 1");
    await waitFor(async () => (await rows()).includes('m99999.txt'), 'the last rows after scrolling');
    await stillWell('scrolling the wide zip');
  });

  test('a member past the bound is refused with a sentence and never saved', async () => {
    await showDocument(k, path.join(dir, 'large.zip'));
    await waitFor(async () => (await rows()).includes('zeros.bin'), 'the listing');
    await k.script(
      "[...document.querySelectorAll('.pane.active .doc-shown .archive-name')].find((b) => b.textContent === 'zeros.bin').click(); return 1",
    );
    const problem = await waitFor(
      () => k.script("return document.querySelector('.pane.active .doc-shown .archive-problem')?.textContent ?? null"),
      'the refusal',
      { timeout: 30000 },
    );
    assert.equal(problem, 'Could not open zeros.bin. It is bigger than 256 MB. Unpack the archive to open it.');
    assert.ok(!fs.existsSync(parts) || !fs.readdirSync(parts, { recursive: true }).some((f) => String(f).endsWith('zeros.bin')));
    await stillWell('refusing the large member');
  });

  test('names show their bidirectional controls, and a name without the UTF-8 flag reads as code page 437', async () => {
    await showDocument(k, path.join(dir, 'names.zip'));
    await waitFor(async () => (await rows()).length === 2, 'the listing');
    assert.deepEqual((await rows()).sort(), ['filename_with_æoå.txt', 'invoice<U+202E>fdp.exe']);
  });

  test('a hidden name that links to a plain file is not read, nor opened from a document', async () => {
    const hidden = path.join(dir, '.hidden-link.txt');
    const plain = path.join(dir, 'plain.txt');
    const statuses = await k.asyncScript(
      `const [paths, done] = arguments;
       Promise.all(paths.map((p) => fetch(window.__KELVARA__.assetUrl(p)).then((r) => r.status))).then(done, (e) => done(String(e)));`,
      [hidden, plain],
    );
    assert.deepEqual(statuses, [403, 200]);
    assert.deepEqual(await k.invoke('read_text', { path: hidden }), {
      ok: false,
      error: 'Could not open the file. Permission denied (os error 13)',
    });
    assert.equal((await k.invoke('read_text', { path: plain })).value, 'plain\n');

    const md = path.join(dir, 'links.md');
    await showDocument(k, md);
    const click = (text) =>
      waitFor(
        () =>
          k.script(
            `const a = [...document.querySelectorAll('.pane.active .doc-shown .markdown-body a')].find((a) => a.textContent === arguments[0]);
             if (a) a.click();
             return !!a;`,
            text,
          ),
        `the link ${text}`,
      );
    await click('hidden');
    await sleep(1500);
    assert.equal(await title(), md);
    await click('plain');
    await waitFor(async () => (await title()) === plain, 'the plain link to open');
  });
});
