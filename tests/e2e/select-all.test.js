// Ctrl+A in every viewer that shows text selects the document, never the
// sidebar or the status bar around it; Ctrl+C then copies that text.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { launch, newHome, sleep, waitFor } from './lib/harness.js';
import { writeText } from './lib/fixtures.js';
import { showDocument } from './lib/page.js';
import { run } from './lib/x11.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const T = { timeout: 300000 };
const H = { timeout: 120000 };
const require = createRequire(path.join(here, '..', '..', 'page', 'package.json'));

// Every file's name starts so: a copy holding it took the sidebar's rows.
const PREFIX = 'selall-';

async function makeFixtures(dir) {
  const at = (name) => path.join(dir, PREFIX + name);
  const files = {};
  files.pdf = at('pages.pdf');
  execFileSync('/usr/bin/python3', [path.join(here, 'fixtures', 'make_pdf.py'), files.pdf, 'https://example.invalid/']);
  const md = writeText(dir, 'source.md', '# Lantern\n\nQuiet words in the first chapter.\n');
  files.epub = at('book.epub');
  execFileSync('pandoc', ['-o', files.epub, '--metadata', 'title=Lantern', md]);
    files.csv = writeText(dir, `${PREFIX}fruit.csv`, 'fruit,count\napple,3\npear,5\n');
  files.db = at('orchard.db');
  execFileSync('sqlite3', [files.db, "create table trees(kind text, age int); insert into trees values('quince', 7);"]);
  files.zip = at('bundle.zip');
  execFileSync('/usr/bin/python3', [
    '-c',
    `import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z: z.writestr('harbour-notes.txt', 'x')`,
    files.zip,
  ]);
  files.ttf = at('face.ttf');
  fs.copyFileSync('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', files.ttf);
  files.ipynb = writeText(
    dir,
    `${PREFIX}notes.ipynb`,
    JSON.stringify({
      nbformat: 4,
      nbformat_minor: 5,
      metadata: {},
      cells: [
        {
          cell_type: 'markdown',
          metadata: {},
          source: ['Notebook prose here.'],
        },
      ],
    }),
  );
  const PptxGenJS = require('pptxgenjs');
  const deck = new PptxGenJS();
  deck.addSlide().addText('Orchard slide', { x: 1, y: 1, w: 6, h: 1 });
  const second = deck.addSlide();
  second.addText('Second slide', { x: 1, y: 1, w: 6, h: 1 });
  files.pptx = at('deck.pptx');
  fs.writeFileSync(files.pptx, await deck.write({ outputType: 'nodebuffer' }));
  return files;
}

const clipboard = () => run('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8' });
const words = (text) => text.split(/\s+/).filter(Boolean).join(' ');

// Where the page's selection lies: outside the shown document is a fault.
const selectionPlace = `const s = getSelection();
  if (!s.rangeCount || s.isCollapsed) return 'none';
  const doc = document.querySelector('.pane.active .doc-shown');
  const node = s.getRangeAt(0).commonAncestorContainer;
  return doc && doc.contains(node) ? 'document' : 'outside';`;

describe('Ctrl+A in every viewer', T, () => {
  let k;
  let files;
  before(async () => {
    const home = newHome();
    files = await makeFixtures(home.files);
    const all = Object.values(files);
    k = await launch({ home, args: all });
    await waitFor(
      async () => (await k.script('return document.querySelectorAll(".doc-row .row").length')) === all.length,
      'every document in the sidebar',
      { timeout: 30000 },
    );
  }, H);
  after(() => k?.close());

  async function selectAllAndCopy() {
    run('xclip', ['-selection', 'clipboard'], {
      input: 'before',
      stdio: ['pipe', 'ignore', 'ignore'],
    });
    await k.driver.actions().keyDown(Key.CONTROL).sendKeys('a').sendKeys('c').keyUp(Key.CONTROL).perform();
  }

  async function copied(what, expected) {
    let last = '';
    await waitFor(
      () => {
        last = clipboard();
        return typeof last === 'string' && last !== 'before' && expected(last);
      },
      what,
      { timeout: 15000, interval: 300 },
    ).catch(() => assert.fail(`${what}; the clipboard holds ${JSON.stringify(last)}`));
    assert.ok(!last.includes(PREFIX), `the sidebar was copied: ${JSON.stringify(last)}`);
  }

  // What each viewer shows once ready, and a text the copy must hold.
  const cases = [
    [
      'PDF text layer',
      'pdf',
      `return !!document.querySelector('.pane.active .doc-shown .pdf-text span')`,
      'document',
      'Pelican1 harbour',
    ],
    [
      'sheet grid',
      'csv',
      `return !!document.querySelector('.pane.active .doc-shown .sheet-cell')`,
      'none',
      'fruit\tcount\napple\t3\npear\t5',
    ],
    [
      'data table',
      'db',
      `return [...document.querySelectorAll('.pane.active .doc-shown .sheet-cell')].some((c) => c.textContent === 'quince')`,
      'none',
      'quince\t7',
    ],
    [
      'archive list',
      'zip',
      `return !!document.querySelector('.pane.active .doc-shown .archive-name')`,
      'document',
      '1 bytes',
    ],
    [
      'font specimen',
      'ttf',
      `return !!document.querySelector('.pane.active .doc-shown .font-head h1')`,
      'document',
      'DejaVu Sans',
    ],
    [
      'notebook',
      'ipynb',
      `return !!document.querySelector('.pane.active .doc-shown .notebook')?.textContent.includes('prose')`,
      'document',
      'Notebook prose here.',
    ],
    [
      'slide',
      'pptx',
      `return !!document.querySelector('.pane.active .doc-shown .slides-host')?.shadowRoot?.querySelector('.slides-frame')`,
      // The selection lies in the deck's shadow root, which the page's own selection does not show.
      'none',
      'Orchard slide',
    ],
  ];

  for (const [name, kind, ready, place, text] of cases) {
    test(`${name}: the document alone`, async () => {
      await showDocument(k, files[kind], { timeout: 30000 });
      await waitFor(() => k.script(ready), `the ${name} shown`, {
        timeout: 30000,
      });
      await selectAllAndCopy();
      await copied(`the ${name}'s text copied`, (out) =>
        place === 'none' ? out.includes(text) : words(out).includes(words(text)),
      );
      assert.equal(await k.script(selectionPlace), place);
      if (kind === 'pptx') assert.ok(!clipboard().includes('Second slide'), 'the next slide was copied');
    });
  }

  test('a book: Ctrl+A outside its frame and inside it selects the section, and the place stays', async () => {
    await showDocument(k, files.epub, { timeout: 30000 });
    const footer = () =>
      k.script(`return document.querySelector('.pane.active .doc-shown .ebook-status')?.lastElementChild.textContent`);
    const start = await waitFor(async () => /^\d+%$/.test((await footer()) ?? '') && footer(), 'the book shown', {
      timeout: 30000,
    });
    await selectAllAndCopy();
    await copied('the section copied from outside its frame', (out) => words(out).includes('Lantern'));
    assert.equal(await k.script(selectionPlace), 'none');
    // Into the frame: a click in the middle of the book gives it the keyboard.
    const host = await k.driver.findElement({
      css: '.pane.active .doc-shown .ebook-host',
    });
    await k.driver.actions().move({ origin: host }).click().perform();
    await selectAllAndCopy();
    await copied('the section copied from inside its frame', (out) => words(out).includes('Lantern'));
    await sleep(1000);
    assert.equal(await footer(), start);
  });
});
