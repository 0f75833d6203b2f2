// Oversized and deeply nested data documents, made here: each shows its first
// part or the viewer's own sentence, the page keeps answering, and the web
// process stays small. Right-to-left paragraphs read right to left.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import JSZip from 'jszip';
import { launch, newHome, waitFor, webProcessRss } from './lib/harness.js';
import { writeText } from './lib/fixtures.js';
import { dropOnPage, showDocument } from './lib/page.js';

const T = { timeout: 240000 };
const H = { timeout: 90000 };
// Far above what these small files need, far below what they took unbounded (5 to 8 GB).
const RSS_BUDGET = 1536 * 1024 * 1024;
// Generous: a busy machine may be slow, but a page building the whole would be held for minutes.
const ANSWER_WITHIN = 10000;

// A binary STL whose header claims 20 million triangles over a body of one.
function claimingStl() {
  const data = Buffer.alloc(84 + 50);
  data.writeUInt32LE(20_000_000, 80);
  return data;
}

// A glTF whose one accessor reads 1,000 positions from a 36-byte buffer.
const pastGltf = JSON.stringify({
  asset: { version: '2.0' },
  buffers: [{ byteLength: 36, uri: `data:application/octet-stream;base64,${Buffer.alloc(36).toString('base64')}` }],
  bufferViews: [{ buffer: 0, byteLength: 36 }],
  accessors: [{ bufferView: 0, componentType: 5126, type: 'VEC3', count: 1000, min: [0, 0, 0], max: [1, 1, 1] }],
  meshes: [{ primitives: [{ attributes: { POSITION: 0 } }] }],
  nodes: [{ mesh: 0 }],
  scenes: [{ nodes: [0] }],
});

// A sheet whose second row, 1,024 filled cells, is repeated a hundred million times.
function repeatedOds() {
  const cell = '<table:table-cell office:value-type="string" table:number-columns-repeated="1024"><text:p>x</text:p></table:table-cell>';
  const content = '<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"><office:body><office:spreadsheet><table:table table:name="Repeated">'
    + '<table:table-row><table:table-cell office:value-type="string"><text:p>first</text:p></table:table-cell></table:table-row>'
    + `<table:table-row table:number-rows-repeated="100000000">${cell}</table:table-row>`
    + '</table:table></office:spreadsheet></office:body></office:document-content>';
  const zip = new JSZip();
  zip.file('mimetype', 'application/vnd.oasis.opendocument.spreadsheet', { compression: 'STORE' });
  zip.file('META-INF/manifest.xml', '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"/>');
  zip.file('content.xml', content);
  return zip.generateAsync({ type: 'nodebuffer', compression: 'DEFLATE' });
}

// Thrift compact protocol, as much as a Parquet footer needs.
const varint = (n) => {
  const out = [];
  for (n = BigInt(n); ; ) {
    const low = Number(n & 0x7fn);
    n >>= 7n;
    if (n === 0n) return (out.push(low), out);
    out.push(low | 0x80);
  }
};
const zigzag = (n) => varint((BigInt(n) << 1n) ^ (BigInt(n) >> 63n));
const field = (delta, type) => [(delta << 4) | type];
const name = (text) => [...varint(text.length), ...Buffer.from(text)];

// A Parquet file whose schema nests 100,000 groups around one column.
function deepParquet(depth = 100000) {
  const group = [...field(4, 8), ...name('g'), ...field(1, 5), ...zigzag(1), 0];
  const leaf = [...field(1, 5), ...zigzag(1), ...field(3, 8), ...name('v'), 0];
  const elements = depth + 1;
  const meta = Buffer.from([
    ...field(1, 5), ...zigzag(1),
    ...field(1, 9), 0xfc, ...varint(elements),
  ]);
  const body = Buffer.concat([
    meta,
    ...Array.from({ length: depth }, () => Buffer.from(group)),
    Buffer.from(leaf),
    Buffer.from([...field(1, 6), ...zigzag(0), ...field(1, 9), 0x0c, 0]),
  ]);
  const length = Buffer.alloc(4);
  length.writeUInt32LE(body.length);
  return Buffer.concat([Buffer.from('PAR1'), body, length, Buffer.from('PAR1')]);
}

// A notebook of 20,000 cells, the first with 200,000 outputs.
function manyOutputs() {
  const output = (i) => ({ output_type: 'stream', name: 'stdout', text: [`line ${i}\n`] });
  const cells = [{ cell_type: 'code', source: ['print(1)'], execution_count: 1, metadata: {}, outputs: Array.from({ length: 200000 }, (_, i) => output(i)) }];
  for (let i = 1; i < 20000; i++) cells.push({ cell_type: 'markdown', source: [`Cell ${i}`], metadata: {} });
  return JSON.stringify({ cells, metadata: {}, nbformat: 4, nbformat_minor: 5 });
}

// About 12 MB of long integers, a row of a hundred on each of 4,200 lines.
function longIntegers() {
  const row = Array.from({ length: 100 }, (_, i) => `${123456789012345678901234567n + BigInt(i)}`).join(',');
  return `{"first": 123456789012345678901234567,\n"rows": [\n${Array(4200).fill(`[${row}]`).join(',\n')}\n]}\n`;
}

// About 6 MB on one line: 100,000 records, each with a branch two levels down.
function oneLineJson() {
  const records = Array.from({ length: 100000 }, (_, i) => ({ id: i, name: `record ${i}`, nested: { deep: { at: i } } }));
  return JSON.stringify(records);
}

// About 6 MB of 700,000 short lines.
const shortLines = () => Array.from({ length: 700000 }, (_, i) => `line ${i}`).join('\n') + '\n';

const arabic = 'هذه فقرة باللغة العربية تنتهي بنقطة.';
const hebrew = 'זוהי פסקה בעברית שמסתיימת בנקודה.';

describe('data documents past their bounds', T, () => {
  let k;
  const files = {};
  before(async () => {
    const home = newHome();
    const dir = home.files;
    files.stl = path.join(dir, 'claims.stl');
    fs.writeFileSync(files.stl, claimingStl());
    files.gltf = writeText(dir, 'past.gltf', pastGltf);
    files.ods = path.join(dir, 'repeated.ods');
    fs.writeFileSync(files.ods, await repeatedOds());
    files.parquet = path.join(dir, 'deep.parquet');
    fs.writeFileSync(files.parquet, deepParquet());
    files.notebook = writeText(dir, 'many.ipynb', manyOutputs());
    files.integers = writeText(dir, 'integers.json', longIntegers());
    files.oneLine = writeText(dir, 'one-line.json', oneLineJson());
    files.lines = writeText(dir, 'lines.txt', shortLines());
    files.md = writeText(dir, 'rtl.md', `# ${hebrew}\n\n${arabic}\n\nA paragraph in English.\n`);
    files.txt = writeText(dir, 'rtl.txt', `${arabic}\nA line in English.\n${hebrew}\n`);
    k = await launch({ home, args: [files.md, files.txt] });
    await showDocument(k, files.txt, { timeout: 30000 });
  }, H);
  after(async () => {
    await k?.close();
  });

  const opened = async (file) => {
    await dropOnPage(k, [file]);
    await showDocument(k, file, { timeout: 30000 });
  };

  // Polls `what` through trivial script calls, each of which must be answered promptly.
  async function answering(fn, what) {
    let longest = 0;
    const value = await waitFor(async () => {
      const start = Date.now();
      const got = await fn();
      longest = Math.max(longest, Date.now() - start);
      return got;
    }, what, { timeout: 60000 });
    const rss = webProcessRss(k.pid);
    console.log(`${what}: longest answer ${longest} ms; web process ${Math.round(rss / 2 ** 20)} MB`);
    assert.ok(longest < ANSWER_WITHIN, `the page took ${longest} ms to answer while showing ${what}`);
    assert.ok(rss > 0 && rss < RSS_BUDGET, `the web process holds ${Math.round(rss / 2 ** 20)} MB after ${what}`);
    return value;
  }

  const shownText = (selector) => k.script(
    `return [...document.querySelectorAll('.pane.active .doc-shown ' + arguments[0])].map((e) => e.textContent).join('\\n');`,
    selector,
  );

  for (const [label, file, sentence] of [
    ['an STL claiming 20 million triangles', 'stl', 'It has 20,000,000 triangles; the viewer draws up to 5,000,000.'],
    ['a glTF accessor past its buffer', 'gltf', 'An accessor reads past the end of its buffer.'],
    ['a Parquet schema 100,000 levels deep', 'parquet', 'Its columns nest more than 100 levels deep.'],
  ]) {
    test(`${label} shows the viewer's sentence`, async () => {
      await opened(files[file]);
      await answering(async () => (await shownText('[role=alert]')).includes(sentence), `"${sentence}"`);
    });
  }

  test('an ODS row repeated a hundred million times shows its first rows', async () => {
    await opened(files.ods);
    const status = await answering(async () => {
      const text = await k.script(`return document.querySelector('.statusbar')?.textContent ?? ''`);
      return /rows? × 1,?024 columns/.test(text) && text;
    }, 'the repeated sheet');
    // The first row, then as many copies of the filled row as the cell budget allows.
    assert.match(status, /(?<!\d)245 rows × 1,?024 columns/);
  });

  test('a notebook with 200,000 outputs shows the first ones and counts the rest', async () => {
    await opened(files.notebook);
    const more = await answering(async () => (await shownText('.notebook-more')) || null, 'the notebook');
    assert.equal(more, '199,000 more outputs are not shown.\n19,000 more cells are not shown.');
  });

  test('a 12 MB JSON of long integers shows its tree and line count', async () => {
    await opened(files.integers);
    const status = await answering(async () => {
      const [first, text] = await Promise.all([
        shownText('.code-json-number'),
        k.script(`return document.querySelector('.statusbar')?.textContent ?? ''`),
      ]);
      return first && /(?<!\d)4,?203 lines/.test(text) && { first, text };
    }, 'the long JSON');
    assert.match(status.text, /(?<!\d)4,?203 lines/);
    assert.match(status.first, /^1(23456789012345678901234567|\.2345678901234568e\+26)/);
  });

  const statusText = () => k.script(`return document.querySelector('.statusbar')?.textContent ?? ''`);

  test('a 6 MB one-line JSON shows its tree and unfolds the branches it did not send', async () => {
    await opened(files.oneLine);
    await answering(async () => /(?<!\d)1 line/.test(await statusText()) && (await shownText('.code-json-key')).includes('"nested"'), 'the one-line JSON');
    const unfold = async (label) => k.script(`const b = document.querySelector('.pane.active .doc-shown [aria-label=' + JSON.stringify(arguments[0]) + ']'); b?.click(); return !!b;`, label);
    assert.ok(await unfold('Unfold "nested"'));
    // The first "deep" comes from the worker when its parent unfolds.
    assert.equal(await answering(async () => (await shownText('.code-json-key')).includes('"deep"') || null, 'an unfolded branch'), true);
    assert.ok(await unfold('Unfold "deep"'));
    await answering(async () => (await shownText('.code-json-key')).includes('"at"'), 'a branch two levels down');
    await k.script(`document.querySelector('.pane.active .doc-shown .code-json-more').click()`);
    const indices = await answering(async () => {
      const shown = (await shownText('.code-json-index')).split('\n');
      return shown.includes('399') && shown;
    }, 'the next page of items');
    assert.ok(!indices.includes('400'));
  });

  test('700,000 short lines show their first lines and count', async () => {
    await opened(files.lines);
    const status = await answering(async () => {
      const text = await statusText();
      return /lines/.test(text) && (await shownText('.plain')).startsWith('line 0\nline 1\n') && text;
    }, 'the short lines');
    assert.match(status, /(?<!\d)700,?000 lines/);
  });

  // Where a paragraph's text begins and ends against its block: right-to-left text hugs the right edge.
  const sides = (selector) => k.script(`return [...document.querySelectorAll('.pane.active .doc-shown ' + arguments[0])].map((block) => {
      const box = block.getBoundingClientRect();
      const range = document.createRange();
      range.selectNodeContents(block);
      const text = range.getBoundingClientRect();
      return { dir: getComputedStyle(block).direction, left: Math.round(text.left - box.left), right: Math.round(box.right - text.right) };
    });`, selector);

  test('Markdown paragraphs in Arabic and Hebrew read right to left', async () => {
    await showDocument(k, files.md, { timeout: 30000 });
    const blocks = await waitFor(async () => {
      const got = await sides('.markdown-body :is(h1, p)');
      return got.length === 3 && got;
    }, 'the Markdown paragraphs', { timeout: 30000 });
    assert.deepEqual(blocks.map((b) => b.dir), ['rtl', 'rtl', 'ltr']);
    for (const b of blocks.slice(0, 2)) assert.ok(b.right < 2 && b.left > 50, `right-aligned: ${JSON.stringify(b)}`);
    assert.ok(blocks[2].left < 2 && blocks[2].right > 50, `left-aligned: ${JSON.stringify(blocks[2])}`);
  });

  test('plain-text lines in Arabic and Hebrew read right to left', async () => {
    await showDocument(k, files.txt, { timeout: 30000 });
    // Each line's own box, from the text's client rectangles.
    const lines = await waitFor(() => k.script(`const code = document.querySelector('.pane.active .doc-shown .plain code');
      if (!code) return null;
      const text = code.firstChild;
      const box = code.closest('pre').getBoundingClientRect();
      const at = (from, to) => {
        const range = document.createRange();
        range.setStart(text, from);
        range.setEnd(text, to);
        // Rectangles of the characters only: an empty one may stand at the line before's end.
        const rects = [...range.getClientRects()].filter((r) => r.width > 0);
        const left = Math.min(...rects.map((r) => r.left));
        const right = Math.max(...rects.map((r) => r.right));
        return { left: Math.round(left - box.left), right: Math.round(box.right - right) };
      };
      const value = text.data;
      const ends = [];
      let from = 0;
      for (let i = value.indexOf('\\n'); i !== -1; i = value.indexOf('\\n', from)) { ends.push([from, i]); from = i + 1; }
      return ends.map(([a, b]) => at(a, b));`), 'the text lines', { timeout: 30000 });
    assert.equal(lines.length, 3);
    for (const i of [0, 2]) assert.ok(lines[i].right < 2 && lines[i].left > 50, `line ${i} right-aligned: ${JSON.stringify(lines[i])}`);
    assert.ok(lines[1].left < 2 && lines[1].right > 50, `line 1 left-aligned: ${JSON.stringify(lines[1])}`);
  });
});
