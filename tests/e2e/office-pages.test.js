// Word, Rich Text and OpenDocument pages as their tools made them: pandoc's
// Word file on a normal page, a LibreOffice CV's table cells side by side at
// the widths LibreOffice itself draws them, and a very long document that
// leaves the page answering.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { launch, newHome, sleep, waitFor } from './lib/harness.js';
import { longDocuments } from './lib/longDocuments.js';
import { dropOnPage, showDocument, statusText } from './lib/page.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const T = { timeout: 900000 };
const H = { timeout: 600000 };
const PX_PER_PT = 4 / 3;

describe('office pages', T, () => {
  let k;
  let dir;
  let reference;
  const file = (name) => path.join(dir, name);
  before(async () => {
    const home = newHome();
    dir = path.join(home.files, 'pages');
    execFileSync('/usr/bin/python3', [path.join(here, 'fixtures/make_office_pages.py'), dir], { timeout: 500000 });
    // Where LibreOffice puts the CV's words, in points.
    const bbox = execFileSync('pdftotext', ['-bbox', file('cv.pdf'), '-'], { encoding: 'utf8' });
    reference = {};
    for (const m of bbox.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)"[^>]*>([^<]+)<\/word>/g)) {
      reference[m[4]] ??= { x: Number(m[1]), y: Number(m[2]) };
    }
    k = await launch({ home, args: [file('readme.docx')] });
  }, H);
  after(async () => {
    await k?.close();
  });

  async function open(name) {
    await dropOnPage(k, [file(name)]);
    await showDocument(k, file(name), { timeout: 30000 });
  }

  // Boxes in CSS pixels of elements in the shown document's shadow root.
  const boxes = (selector) =>
    k.script(`const host = document.querySelector('.pane.active .doc-shown .word-pages');
      const root = host?.shadowRoot;
      if (!root || host.hidden) return null;
      const found = [...root.querySelectorAll(arguments[0])];
      if (!found.length) return null;
      return found.map((el) => { const r = el.getBoundingClientRect(); const s = getComputedStyle(el);
        return { left: r.left, top: r.top, width: r.width, height: r.height, text: el.textContent,
          padding: parseFloat(s.paddingLeft), lineHeight: parseFloat(s.lineHeight) || parseFloat(s.fontSize) * 1.2 }; });`, selector);

  test("pandoc's Word file is on a Letter page with one-inch margins, its lines wrapped inside", async () => {
    const [page] = await waitFor(() => boxes('section.docx'), 'the pandoc page', { timeout: 30000 });
    assert.ok(Math.abs(page.width - 612 * PX_PER_PT) < 2, `page width ${page.width}`);
    assert.ok(page.height >= 792 * PX_PER_PT - 2, `page height ${page.height}`);
    assert.ok(Math.abs(page.padding - 72 * PX_PER_PT) < 1, `margin ${page.padding}`);
    const paragraphs = await boxes('section.docx article p');
    const long = paragraphs.find((p) => p.text.startsWith('A paragraph long enough'));
    assert.ok(long, 'the long paragraph');
    assert.ok(long.left >= page.left + page.padding - 1, 'the paragraph starts inside the margin');
    assert.ok(long.width <= 6.5 * 72 * PX_PER_PT + 1, `paragraph width ${long.width}`);
    assert.ok(long.height > 3 * long.lineHeight, 'the paragraph wraps onto several lines');
  });

  const columnGap = (cells) => {
    const name = cells.find((c) => c.text.trim() === 'Name');
    const joe = cells.find((c) => c.text.trim() === 'Joe Bloggs');
    assert.ok(name && joe, 'the Name and Joe Bloggs cells');
    assert.ok(Math.abs(name.top - joe.top) < 1, 'Name and its value share a row');
    return (joe.left - name.left) / PX_PER_PT;
  };

  test("LibreOffice's Rich Text CV shows its table: cells side by side at the file's widths", async () => {
    await open('cv.rtf');
    const cells = await waitFor(() => boxes('table.rtf-table td'), 'the rtf table', { timeout: 60000 });
    const gap = columnGap(cells);
    const expected = reference.Joe.x - reference.Name.x;
    assert.ok(Math.abs(gap - expected) < 3, `first column ${gap} pt, LibreOffice ${expected} pt`);
    const spanning = cells.find((c) => c.text.startsWith('Experience'));
    assert.ok(spanning.width > cells.find((c) => c.text.trim() === 'Name').width * 3, 'the spanning cell spans');
    const words = await waitFor(async () => /([\d,]+) words/.exec((await statusText(k)) ?? '')?.[1], 'the word count');
    assert.equal(words, '22');
  });

  test("LibreOffice's OpenDocument CV takes the width between the margins and its relative columns", async () => {
    await open('cv.odt');
    const [table] = await waitFor(() => boxes('section.odt-page table'), 'the odt table', { timeout: 30000 });
    const [page] = await boxes('section.odt-page');
    const content = page.width - 2 * page.padding;
    assert.ok(Math.abs(table.width - content) < 2, `table ${table.width} px, between the margins ${content} px`);
    const gap = columnGap(await boxes('section.odt-page td'));
    const expected = reference.Joe.x - reference.Name.x;
    assert.ok(Math.abs(gap - expected) < 3, `first column ${gap} pt, LibreOffice ${expected} pt`);
    const [article] = await boxes('section.odt-page article');
    assert.doesNotMatch(article.text, /HIDDENSECTION/);
  });

  // The sentence for the rest, the slowest answer to a script call noted meanwhile.
  async function restNote(what) {
    let slowest = 0;
    let note = null;
    for (const deadline = Date.now() + 60000; !note && Date.now() < deadline; await sleep(100)) {
      const start = Date.now();
      note = await k.script(`const root = document.querySelector('.pane.active .doc-shown .word-pages')?.shadowRoot;
        return root?.querySelector('.paged-rest')?.textContent ?? null;`);
      slowest = Math.max(slowest, Date.now() - start);
    }
    console.log(`the page answered within ${slowest} ms while ${what} was built`);
    assert.ok(slowest < 5000, `the page took ${slowest} ms to answer`);
    return note;
  }

  test('a Word file of sixty thousand paragraphs leaves the page answering and says what it left out', async () => {
    await open('many.docx');
    const note = await restNote('the long document');
    assert.match(note ?? '', /^Only the first 5,?000 paragraphs of this document are shown\.$/);
  });

  test('OpenDocument and Rich Text files of sixty thousand paragraphs show their first ones, the page answering', async () => {
    const long = longDocuments(dir);
    for (const name of ['longOdt', 'longRtf']) {
      await dropOnPage(k, [long[name]]);
      await showDocument(k, long[name], { timeout: 30000 });
      const note = await restNote(name);
      assert.match(note ?? '', /^Only the first 5,?000 paragraphs of this document are shown\.$/, name);
      const last = await k.script(`const root = document.querySelector('.pane.active .doc-shown .word-pages').shadowRoot;
        return [...root.querySelectorAll('p, div, span')].filter((e) => /^Paragraph \\d+$/.test(e.textContent)).at(-1)?.textContent;`);
      assert.equal(last, 'Paragraph 4999', name);
    }
  });
});
