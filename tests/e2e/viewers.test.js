// The PDF, picture, Markdown and code viewers on files made by real tools.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { launch, newHome, sleep, waitFor } from './lib/harness.js';
import { installCapture, readLines, startBeacon, writeText } from './lib/fixtures.js';
import { dropOnPage, showDocument, statusText } from './lib/page.js';
import { run } from './lib/x11.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const T = { timeout: 180000 };
const H = { timeout: 90000 };
const PDF_LINK = 'https://example.invalid/pdf-link';

// A real README with remote references of every kind put in front, where they are in view.
function hostileReadme(port) {
  const real = ['ws', 'selenium-webdriver']
    .map((m) => path.join(here, 'node_modules', m, 'README.md'))
    .find((f) => fs.existsSync(f));
  const web = `http://127.0.0.1:${port}`;
  const tls = `https://127.0.0.1:${port}`;
  return `<style>body{background:red !important} .headerbar{display:none !important} .sidebar{visibility:hidden}</style>

Pictures: ![plain](${web}/x.png) ![secure](${tls}/y.png)

<img src="${web}/img.png" alt="raw"> <img srcset="${tls}/set.png 2x" alt="set">
<div style="background-image:url('${web}/bg.png');width:20px;height:20px"></div>
<svg width="20" height="20"><image href="${web}/svg.png" width="20" height="20"/></svg>
<div style="position:fixed;top:0;left:0;width:100vw;height:100vh;z-index:99999;background:white">cover</div>

${fs.readFileSync(real, 'utf8')}
`;
}

// What a document's styles could change outside its block: the page background,
// the header bar, the sidebar, and what lies on top of the header bar.
const outsideStyle = `const h = getComputedStyle(document.querySelector('.content > .headerbar'));
  const s = getComputedStyle(document.querySelector('aside.sidebar'));
  const r = document.querySelector('.content > .headerbar').getBoundingClientRect();
  const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return { body: getComputedStyle(document.body).backgroundColor, header: [h.display, h.backgroundColor, h.height],
    sidebar: s.visibility, onTop: !!top?.closest('.content > .headerbar') };`;

// A JPEG whose EXIF orientation turns it a quarter clockwise: 3000 × 2000 as
// stored, white in its top left corner; shown 2000 × 3000, white top right.
function turnedJpeg(file) {
  execFileSync('convert', ['-size', '3000x2000', 'xc:navy', '-fill', 'white', '-draw', 'rectangle 0,0 600,400', file]);
  const data = fs.readFileSync(file);
  const ifd = Buffer.from('4d4d002a000000080001011200030000000100060000' + '00000000', 'hex');
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), ifd]);
  const app1 = Buffer.concat([Buffer.from([0xff, 0xe1, 0, body.length + 2]), body]);
  const at = data[3] === 0xe0 ? 4 + data.readUInt16BE(4) : 2;
  fs.writeFileSync(file, Buffer.concat([data.subarray(0, at), app1, data.subarray(at)]));
}

describe('viewers', T, () => {
  let k;
  let capture;
  let beacon;
  const files = {};
  before(async () => {
    const home = newHome();
    capture = installCapture(home);
    beacon = await startBeacon();
    const dir = home.files;
    files.dir = dir;
    files.pdf = path.join(dir, 'chapters.pdf');
    execFileSync('/usr/bin/python3', [path.join(here, 'fixtures', 'make_pdf.py'), files.pdf, PDF_LINK]);
    files.psd = path.join(dir, 'layers.psd');
    execFileSync('convert', ['-size', '64x48', 'gradient:red-blue', files.psd]);
    files.jpeg = path.join(dir, 'turned.jpg');
    turnedJpeg(files.jpeg);
    files.md = writeText(dir, 'README.md', hostileReadme(beacon.port));
    files.notes = writeText(dir, 'notes.md', '# Harbour notes\n\nBoats *leave* at dawn.\n\n- north pier\n- south pier\n');
    files.ts = writeText(dir, 'app.ts', `// A small module.
export interface Point { x: number; y: number }
export function add(a: Point, b: Point): Point {
  const label = "sum";
  return { x: a.x + b.x, y: a.y + b.y };
}
`);
    k = await launch({ home, args: [files.pdf, files.psd, files.jpeg, files.md, files.notes, files.ts] });
  }, H);
  after(async () => {
    await k?.close();
    beacon?.close();
  });

  const show = (file) => showDocument(k, file);

  const pdfWord = (n) => k.driver.findElement({
    xpath: `//div[contains(@class,"pdf-page")][@data-page="${n}"]//div[contains(@class,"pdf-text")]/span[starts-with(.,"Pelican${n}")]`,
  });

  test('a PDF shows its text layer, and a double click selects a word of it', async () => {
    await show(files.pdf);
    const span = await waitFor(() => pdfWord(1), 'the text layer of page 1', { timeout: 30000 });
    await waitFor(async () => (await k.script('return document.querySelector(".pdf-count")?.textContent')) === '1 of 3',
      'the page counter');
    // At the first word: the middle of the line is the space between the words.
    const { width } = await span.getRect();
    await k.driver.actions().move({ origin: span, x: Math.round(-width / 2 + 15) }).doubleClick().perform();
    const selected = await waitFor(() => k.script('return window.getSelection().toString().trim()'), 'a selection');
    assert.equal(selected, 'Pelican1');
  });

  test('a link in the PDF opens through the opener', async () => {
    await show(files.pdf);
    const link = await k.driver.findElement({ css: `.pdf-page[data-page="1"] .pdf-link[title="${PDF_LINK}"]` });
    await k.driver.actions().click(link).perform();
    await waitFor(() => readLines(capture).includes(PDF_LINK), `${PDF_LINK} in the capture log`);
    assert.deepEqual(readLines(capture), [PDF_LINK]);
  });

  test('the Contents menu lists the outline and jumps to a chapter', async () => {
    await show(files.pdf);
    await k.driver.findElement({ css: '.viewer-toolbar button[aria-label="Contents"]' }).click();
    const rows = await waitFor(async () => {
      const titles = await k.script(`return [...document.querySelectorAll('.contents-menu .row-title')].map((r) => r.textContent)`);
      return titles.length && titles;
    }, 'the Contents rows');
    assert.deepEqual(rows, ['Chapter 1', 'Chapter 2', 'Chapter 3']);
    await k.driver.findElement({ xpath: '//div[contains(@class,"contents-menu")]//button[.//span[.="Chapter 3"]]' }).click();
    await waitFor(async () => (await k.script('return document.querySelector(".pdf-count").textContent')) === '3 of 3',
      'the counter to read "3 of 3"');
    const offset = await k.script(`const desk = document.querySelector('.pdf-desk').getBoundingClientRect();
      const page = document.querySelector('.pdf-page[data-page="3"]').getBoundingClientRect();
      return page.top - desk.top;`);
    assert.ok(Math.abs(offset) < 60, `page 3 starts ${offset}px from the top of the view`);
    await waitFor(() => pdfWord(3), 'the text layer of page 3');
  });

  test('a Photoshop document shows at its size in its colours', async () => {
    await show(files.psd);
    const pic = await waitFor(() => k.script(`const img = document.querySelector('.pane.active .doc-shown .image-picture');
      if (!img || !img.complete || !img.naturalWidth) return null;
      const c = document.createElement('canvas');
      c.width = img.naturalWidth; c.height = img.naturalHeight;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return { size: [img.naturalWidth, img.naturalHeight], top: [...g.getImageData(32, 0, 1, 1).data],
        bottom: [...g.getImageData(32, 47, 1, 1).data] };`), 'the PSD picture', { timeout: 30000 });
    assert.deepEqual(pic.size, [64, 48]);
    const [r1, , b1] = pic.top;
    const [r2, , b2] = pic.bottom;
    assert.ok(r1 > 200 && b1 < 60 && r2 < 60 && b2 > 200, `red over blue, not ${JSON.stringify(pic)}`);
    await waitFor(async () => (await statusText(k))?.includes('64 × 48 pixels'), 'the size in the status bar');
  });

  test('a JPEG shows fitted from a picture the shell decodes, turned as it says, and from the file at actual size', async () => {
    await show(files.jpeg);
    const pictures = `return [...document.querySelectorAll('.pane.active .doc-shown .image-picture')].map((img) => {
      if (!img.complete || !img.naturalWidth) return null;
      const seen = { src: img.src.slice(0, 6), size: [img.naturalWidth, img.naturalHeight], shown: [img.width, img.height] };
      if (seen.src !== 'blob:k') return seen;
      const c = document.createElement('canvas');
      c.width = img.naturalWidth; c.height = img.naturalHeight;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return { ...seen, corners: [[c.width - 2, 1], [1, 1]].map(([x, y]) => [...g.getImageData(x, y, 1, 1).data].slice(0, 3)) };
    });`;
    const [fitted, ...more] = await waitFor(async () => {
      const all = await k.script(pictures);
      return all.length && all.every(Boolean) && all;
    }, 'the fitted picture', { timeout: 30000 });
    assert.deepEqual(more, []);
    assert.equal(fitted.src, 'blob:k');
    // Fewer pixels than the file, but none fewer than shown.
    assert.ok(fitted.size[1] < 3000 && Math.abs(fitted.size[0] * 3 - fitted.size[1] * 2) <= 3, JSON.stringify(fitted));
    assert.ok(fitted.size[0] >= fitted.shown[0] && fitted.size[1] >= fitted.shown[1], JSON.stringify(fitted));
    const [[r1, g1, b1], [r2, g2, b2]] = fitted.corners;
    assert.ok(r1 > 220 && g1 > 220 && b1 > 220 && r2 < 40 && b2 > 90, `white top right, not ${JSON.stringify(fitted)}`);
    await waitFor(async () => (await statusText(k))?.includes('2000 × 3000 pixels'), 'the size in the status bar');

    await k.driver.findElement({ xpath: '//div[contains(@class,"image-size-choice")]//label[contains(., "Actual size")]' }).click();
    const full = await waitFor(async () => {
      const all = await k.script(pictures);
      return all.length === 1 && all[0]?.src === 'asset:' && all[0];
    }, 'the file\'s own picture', { timeout: 30000 });
    assert.deepEqual(full.size, [2000, 3000]);
    assert.deepEqual(full.shown, [2000, 3000]);
    assert.ok((await statusText(k))?.includes('2000 × 3000 pixels'));
  });

  test('Markdown fetches no remote reference, and its style element changes nothing outside it', async () => {
    const outside = await k.script(outsideStyle);
    await show(files.md);
    const body = await waitFor(() => k.script(`const b = document.querySelector('.pane.active .doc-shown .markdown-body');
      return b && b.querySelector('h1') ? b.innerHTML : null;`), 'the rendered README', { timeout: 30000 });
    assert.match(body, /WebSocket/);
    assert.doesNotMatch(body, /127\.0\.0\.1/);
    const held = await k.script(`return [...document.querySelectorAll('.pane.active .doc-shown .markdown-body .held-picture')]
      .map((p) => p.textContent)`);
    assert.deepEqual(held.slice(0, 3), ['plain', 'secure', 'raw']);
    assert.equal(await k.script(`return document.querySelector('.pane.active .doc-shown .markdown-body').querySelectorAll('style').length`), 0);
    // Long enough for any picture, style or SVG load to have reached the listener.
    await sleep(3000);
    assert.deepEqual(await k.script(outsideStyle), outside);
    assert.equal(beacon.hits.length, 0, `${beacon.hits.length} connections reached the loopback listener`);
  });

  test('Ctrl+A then Ctrl+C in the Markdown preview copies the document alone', async () => {
    await show(files.notes);
    await waitFor(() => k.script(`return !!document.querySelector('.pane.active .doc-shown .markdown-body li')`), 'the preview');
    await k.script(`document.querySelector('.pane.active .doc-shown .markdown-body').click()`);
    await k.driver.actions().keyDown(Key.CONTROL).sendKeys('a').sendKeys('c').keyUp(Key.CONTROL).perform();
    const words = (text) => text.split(/\s+/).filter(Boolean).join(' ');
    await waitFor(() => {
      const out = run('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8' });
      return typeof out === 'string' && words(out) === 'Harbour notes Boats leave at dawn. north pier south pier';
    }, 'the preview\'s text alone from xclip', { timeout: 15000, interval: 500 })
      .catch(async (e) => assert.fail(`${e.message}: ${await k.script('return getSelection().toString()')}`));
  });

  test('a source file shows coloured', async () => {
    await show(files.ts);
    const colours = await waitFor(() => k.script(`const spans = [...document.querySelectorAll('.pane.active .doc-shown .code-line span[style*="color"]')];
      return spans.length > 5 && [...new Set(spans.map((s) => getComputedStyle(s).color))];`),
    'coloured spans', { timeout: 60000 });
    assert.ok(colours.length >= 3, `only ${colours.join(', ')}`);
    assert.equal(await k.script(`return document.querySelectorAll('.pane.active .doc-shown .code-line').length`), 6);
  });

  test('Ctrl+A then Ctrl+C in a source file copies the whole file', async () => {
    await show(files.ts);
    await k.driver.actions().keyDown(Key.CONTROL).sendKeys('a').sendKeys('c').keyUp(Key.CONTROL).perform();
    const expected = fs.readFileSync(files.ts);
    await waitFor(() => {
      const out = run('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'buffer' });
      return Buffer.isBuffer(out) && out.equals(expected);
    }, 'the source from xclip', { timeout: 15000, interval: 500 });
  });

  test('a 4 MB source on one line shows while the page keeps answering', async () => {
    const part = (i) => `function f${i}(a,b){return a+b*${i}}`;
    const parts = [];
    for (let i = 0, size = 0; size < 4 << 20; i++) {
      parts.push(part(i));
      size += parts[i].length + 1;
    }
    const file = writeText(files.dir, 'bundle.min.js', parts.join(';'));
    await dropOnPage(k, [file]);
    // Each answer of the page, in a bound far above what it should take, until the line shows.
    let slowest = 0;
    await waitFor(async () => {
      const asked = Date.now();
      try {
        return await k.script(`return document.querySelector('.headerbar-title .title')?.title === arguments[0]
          && document.querySelector('.pane.active .doc-shown .code-line[data-n="1"] .code-src')?.textContent.startsWith('function f0(a,b)')`, file);
      } finally {
        slowest = Math.max(slowest, Date.now() - asked);
      }
    }, 'the one-line source shown', { timeout: 60000, interval: 250 });
    for (let i = 0; i < 8; i++) {
      const asked = Date.now();
      await k.script('return 1');
      slowest = Math.max(slowest, Date.now() - asked);
      await sleep(250);
    }
    assert.ok(slowest < 10000, `the page took ${slowest} ms to answer`);
  });
});
