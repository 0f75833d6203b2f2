// Hostile pictures and PDFs, made here: each shows the viewer's own message or
// the document, the page keeps answering, and the web process stays small.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import zlib from 'node:zlib';
import { launch, newHome, sleep, waitFor } from './lib/harness.js';
import { writeText } from './lib/fixtures.js';
import { stillWell as checkWell } from './lib/health.js';
import { showDocument } from './lib/page.js';

const T = { timeout: 240000 };
const H = { timeout: 90000 };
// Far above what these small files need, far below what the bombs took unguarded.
const RSS_BUDGET = 1536 * 1024 * 1024;

// Nine levels of ten entity references: a billion copies of "lol" to an unguarded parser.
const entityBomb = `<?xml version="1.0"?>
<!DOCTYPE svg [
<!ENTITY l0 "lol">
${Array.from({ length: 9 }, (_, i) => `<!ENTITY l${i + 1} "${`&l${i};`.repeat(10)}">`).join('\n')}
]>
<svg xmlns="http://www.w3.org/2000/svg" width="100" height="40"><text y="20">&l9;</text></svg>
`;

const plainSvg = `<?xml version="1.0"?>
<!DOCTYPE svg [<!ENTITY fill "#1c71d8">]>
<svg xmlns="http://www.w3.org/2000/svg" width="48" height="32"><rect width="48" height="32" fill="&fill;"/></svg>
`;

// A page tree that reuses one node ten times on each of eight levels: 10^8 pages claimed.
function pageTreeBomb() {
  const objects = ['<< /Type /Catalog /Pages 2 0 R >>'];
  for (let level = 0; level < 8; level++) {
    const id = 2 + level;
    const kid = `${id + 1} 0 R`;
    const parent = level === 0 ? '' : ` /Parent ${id - 1} 0 R`;
    objects.push(`<< /Type /Pages${parent} /Kids [${Array(10).fill(kid).join(' ')}] /Count ${10 ** (8 - level)} >>`);
  }
  objects.push('<< /Type /Page /Parent 9 0 R /MediaBox [0 0 200 200] >>');
  let out = '%PDF-1.7\n';
  const offsets = objects.map((body, i) => {
    const at = Buffer.byteLength(out);
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
    return at;
  });
  const xref = Buffer.byteLength(out);
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  out += offsets.map((at) => `${String(at).padStart(10, '0')} 00000 n \n`).join('');
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return out;
}

// Zeros deflated without holding them: `size` bytes once inflated.
function deflatedZeros(size) {
  return new Promise((resolve, reject) => {
    const parts = [];
    const deflate = zlib.createDeflate({ level: 9 });
    deflate.on('data', (part) => parts.push(part));
    deflate.on('end', () => resolve(Buffer.concat(parts)));
    deflate.on('error', reject);
    const chunk = Buffer.alloc(1 << 20);
    let left = size / chunk.length;
    const more = () => {
      while (left > 0) {
        left--;
        if (!deflate.write(chunk)) return deflate.once('drain', more);
      }
      deflate.end();
    };
    more();
  });
}

// Two pages: a content stream inflating to 512 MiB, and a 1-bit picture of 50,000² pixels.
async function streamBombs() {
  const content = await deflatedZeros(512 << 20);
  const picture = await deflatedZeros(Math.ceil(50000 / 8) * 50000 - (Math.ceil(50000 / 8) * 50000) % (1 << 20));
  const objects = [
    Buffer.from('<< /Type /Catalog /Pages 2 0 R >>'),
    Buffer.from('<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>'),
    Buffer.from('<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>'),
    Buffer.concat([Buffer.from(`<< /Length ${content.length} /Filter /FlateDecode >>\nstream\n`), content, Buffer.from('\nendstream')]),
    Buffer.from('<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 0 R /Resources << /XObject << /Im 7 0 R >> >> >>'),
    (() => {
      const draw = 'q 200 0 0 200 0 0 cm /Im Do Q';
      return Buffer.from(`<< /Length ${draw.length} >>\nstream\n${draw}\nendstream`);
    })(),
    Buffer.concat([
      Buffer.from(`<< /Type /XObject /Subtype /Image /Width 50000 /Height 50000 /ColorSpace /DeviceGray /BitsPerComponent 1 /Length ${picture.length} /Filter /FlateDecode >>\nstream\n`),
      picture,
      Buffer.from('\nendstream'),
    ]),
  ];
  const parts = [Buffer.from('%PDF-1.7\n')];
  let at = parts[0].length;
  const offsets = objects.map((body, i) => {
    const piece = Buffer.concat([Buffer.from(`${i + 1} 0 obj\n`), body, Buffer.from('\nendobj\n')]);
    parts.push(piece);
    const mine = at;
    at += piece.length;
    return mine;
  });
  const xref = `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`
    + offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('')
    + `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${at}\n%%EOF\n`;
  parts.push(Buffer.from(xref));
  return Buffer.concat(parts);
}

// A Photoshop header for a 16,000² RLE document, under the canvas area but not the memory budget.
function hugePsd() {
  const data = Buffer.alloc(4096);
  data.write('8BPS', 0, 'latin1');
  data.writeUInt16BE(1, 4);
  data.writeUInt16BE(3, 12);
  data.writeUInt32BE(16000, 14);
  data.writeUInt32BE(16000, 18);
  data.writeUInt16BE(8, 22);
  data.writeUInt16BE(3, 24);
  data.writeUInt16BE(1, 38); // RLE, after three empty sections
  return data;
}

describe('hostile documents', T, () => {
  let k;
  const files = {};
  before(async () => {
    const home = newHome();
    const dir = home.files;
    files.bombSvg = writeText(dir, 'laughs.svg', entityBomb);
    files.plainSvg = writeText(dir, 'plain.svg', plainSvg);
    files.md = writeText(dir, 'notes.md', '# Pictures\n\n![bomb](laughs.svg) ![plain](plain.svg)\n\nThe text after them.\n');
    files.pdf = writeText(dir, 'tree.pdf', pageTreeBomb());
    files.streams = path.join(dir, 'streams.pdf');
    fs.writeFileSync(files.streams, await streamBombs());
    files.psd = path.join(dir, 'huge.psd');
    fs.writeFileSync(files.psd, hugePsd());
    k = await launch({ home, args: [files.bombSvg, files.plainSvg, files.md, files.pdf, files.streams, files.psd] });
  }, H);
  after(async () => {
    await k?.close();
  });

  const show = (file) => showDocument(k, file, { timeout: 30000 });

  const alertText = () => k.script(`const a = document.querySelector('.pane.active .doc-shown [role=alert]');
    return a ? a.textContent : null;`);

  const stillWell = (what) => checkWell(k, what, RSS_BUDGET);

  for (const [name, file, message] of [
    ['an entity bomb SVG', 'bombSvg', 'This picture declares entities that expand too far to show safely.'],
    ['a page-tree bomb PDF', 'pdf', 'This file is not a PDF, or it is damaged.'],
    ['a Photoshop header naming 16,000² pixels', 'psd', 'This picture is too large to show.'],
  ]) {
    test(`${name} shows the viewer's message`, async () => {
      await show(files[file]);
      const shown = await waitFor(async () => {
        const text = await alertText();
        return text?.includes(message) && text;
      }, `"${message}"`, { timeout: 30000 });
      assert.ok(shown);
      await stillWell(name);
    });
  }

  test('a PDF whose streams inflate to gigabytes shows its pages', async () => {
    await show(files.streams);
    await waitFor(async () => (await k.script(`return document.querySelector('.pdf-count')?.textContent`)) === '1 of 2',
      'the counter of the two pages', { timeout: 60000 });
    // Time for the worker to inflate what it is allowed to and give up on the rest.
    await sleep(8000);
    await stillWell('the stream bombs');
  });

  test('an SVG with a harmless entity shows, at its size', async () => {
    await show(files.plainSvg);
    const pic = await waitFor(() => k.script(`const img = document.querySelector('.pane.active .doc-shown .image-picture');
      if (!img || !img.complete || !img.naturalWidth) return null;
      const c = document.createElement('canvas');
      c.width = img.naturalWidth; c.height = img.naturalHeight;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return { src: img.src.slice(0, 5), size: [img.naturalWidth, img.naturalHeight], rgb: [...g.getImageData(10, 10, 1, 1).data].slice(0, 3) };`),
    'the SVG picture', { timeout: 30000 });
    assert.deepEqual(pic, { src: 'blob:', size: [48, 32], rgb: [0x1c, 0x71, 0xd8] });
  });

  test('Markdown shows a checked SVG beside it and leaves the bomb out', async () => {
    await show(files.md);
    const pictures = await waitFor(() => k.script(`const imgs = [...document.querySelectorAll('.pane.active .doc-shown .markdown-body img')];
      const [bomb, plain] = imgs;
      return imgs.length === 2 && plain.complete && plain.naturalWidth > 0
        && { bomb: bomb.getAttribute('src'), plain: plain.src.slice(0, 5), size: [plain.naturalWidth, plain.naturalHeight] };`),
    'the plain SVG in the Markdown', { timeout: 30000 });
    assert.deepEqual(pictures, { bomb: null, plain: 'blob:', size: [48, 32] });
    assert.match(await k.script(`return document.querySelector('.pane.active .doc-shown .markdown-body').textContent`), /The text after them/);
    await stillWell('the Markdown document');
  });
});
