// Entity bombs in every encoding and container, made here: each viewer shows
// its own message or the document, the page keeps answering, and the web
// process stays small.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { launch, newHome, sleep, waitFor, webProcessRss } from './lib/harness.js';
import { showDocument } from './lib/page.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const T = { timeout: 600000 };
const H = { timeout: 90000 };
// Far above what these small files need, far below what the bombs took unguarded (0.7 GB and up).
const RSS_BUDGET = 1024 * 1024 * 1024;
// A trivial script call is answered within this while a document is read.
const ANSWER_MS = 2000;

const REFUSED = 'It declares entities of its own, which are not read.';
const SVG_REFUSED = 'This picture declares entities that expand too far to show safely.';

const shown = (selector) => `document.querySelector('.pane.active .doc-shown ${selector}')`;
const alertText = `return ${shown('[role=alert]')}?.textContent ?? null;`;

// [name, file, what the viewer shows: a script answering a truthy value once it is there]
const cases = [
  ['an SVG bomb in UTF-16 LE without a mark', 'utf16le.svg', alertText, SVG_REFUSED],
  ['an SVG bomb in UTF-16 BE without a mark', 'utf16be.svg', alertText, SVG_REFUSED],
  ['an SVG bomb in UTF-8 labelled UTF-16', 'labelled.svg', alertText, SVG_REFUSED],
  ['a link x.png to an SVG bomb', 'x.png',
    `const img = ${shown('img')}; return ${shown('[role=alert]')}?.textContent ?? (img?.complete ? 'a picture' : null);`, ''],
  ['a mail with SVG bombs as a cid: part and a data: picture', 'pictures.eml',
    `const host = ${shown('.mail-host')}; return host?.shadowRoot?.textContent ?? null;`, 'Mail text after'],
  ['a notebook with an SVG bomb output', 'outputs.ipynb', `return ${shown('.notebook')}?.textContent ?? null;`,
    'Notebook text after'],
  ['an Excalidraw drawing with an SVG bomb picture', 'drawing.excalidraw',
    `const img = ${shown('img')}; return img && img.complete && img.naturalWidth > 0 ? 'drawn' : null;`, 'drawn'],
  ['a draw.io file with entities after a ">" in a quoted SYSTEM identifier', 'quoted.drawio', alertText,
    "This diagram's XML is damaged."],
  ['a FictionBook bomb', 'book.fb2', alertText, REFUSED],
  ['an EPUB whose package declares entities', 'package.epub', alertText, REFUSED],
  ['an OpenDocument text bomb', 'text.odt', alertText, REFUSED],
  ['a Word document with an SVG bomb picture', 'picture.docx', alertText, REFUSED],
  ['a PowerPoint slide bomb', 'deck.pptx', alertText, REFUSED],
];

describe('entity bombs in every encoding and container', T, () => {
  let k;
  let dir;
  before(async () => {
    const home = newHome();
    dir = path.join(home.files, 'bombs');
    execFileSync('/usr/bin/python3', [path.join(here, 'fixtures/make_bombs.py'), dir], { timeout: 60000 });
    k = await launch({ home, args: cases.map(([, file]) => path.join(dir, file)) });
  }, H);
  after(async () => {
    await k?.close();
  });

  for (const [name, file, probe, expected] of cases) {
    test(`${name}: the viewer answers, the page keeps answering`, async () => {
      let slowest = 0;
      const answering = async () => {
        const start = Date.now();
        try {
          await k.script('return 1');
        } finally {
          slowest = Math.max(slowest, Date.now() - start);
        }
      };
      await showDocument(k, path.join(dir, file), { timeout: 30000 });
      let seen = null;
      await waitFor(async () => {
        await answering();
        seen = await k.script(probe);
        return typeof seen === 'string' && seen.includes(expected);
      }, `${name}: "${expected || 'a message or the picture'}"`, { timeout: 30000 });
      // A while longer for anything still loading behind what is shown.
      for (let i = 0; i < 8; i++) {
        await answering();
        await sleep(250);
      }
      assert.ok(slowest < ANSWER_MS, `the page took ${slowest} ms to answer while showing ${name}`);
      const rss = webProcessRss(k.pid);
      assert.ok(rss > 0, 'a web process to measure');
      console.log(`${name}: "${String(seen).slice(0, 80)}"; slowest answer ${slowest} ms; web process ${Math.round(rss / 2 ** 20)} MB`);
      assert.ok(rss < RSS_BUDGET, `the web process holds ${Math.round(rss / 2 ** 20)} MB after ${name}`);
    });
  }
});
