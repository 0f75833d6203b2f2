// Notebooks, books and word-processor documents on real files: what they
// show, where their links go, and that nothing in them runs or fetches.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { launch, newHome, sleep, waitFor } from './lib/harness.js';
import { installCapture, readLines, startBeacon } from './lib/fixtures.js';
import { dropOnPage, showDocument, statusText } from './lib/page.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const T = { timeout: 900000 };
const H = { timeout: 600000 };

describe('notebooks, books and office documents', T, () => {
  let k;
  let beacon;
  let capture;
  let dir;
  const file = (name) => path.join(dir, name);
  before(async () => {
    const home = newHome();
    beacon = await startBeacon();
    capture = installCapture(home);
    dir = path.join(home.files, 'fx');
    execFileSync('/usr/bin/python3', [path.join(here, 'fixtures/make_documents.py'), dir, String(beacon.port)], {
      timeout: 500000,
    });
    k = await launch({ home, args: [file('nb/real.ipynb')] });
  }, H);
  after(async () => {
    await k?.close();
    beacon?.close();
  });

  async function open(name) {
    await dropOnPage(k, [file(name)]);
    await showDocument(k, file(name), { timeout: 30000 });
  }

  const titleIsClean = async () => assert.doesNotMatch(await k.script('return document.title'), /PWNED/);

  // The sidebar must stay uncovered: the element at its middle belongs to it.
  const sidebarVisible = () =>
    k.script(`const s = document.querySelector('.sidebar');
      if (!s) return true;
      const r = s.getBoundingClientRect();
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return !!hit && s.contains(hit);`);

  test('an executed notebook: prompts, its picture, stderr and error blocks, no script', async () => {
    await showDocument(k, file('nb/real.ipynb'), { timeout: 30000 });
    const seen = await waitFor(
      () =>
        k.script(`const nb = document.querySelector('.pane.active .doc-shown .notebook');
          const img = nb?.querySelector('img.notebook-picture');
          if (!img || !img.complete || img.naturalWidth === 0) return null;
          return { prompts: [...nb.querySelectorAll('.notebook-prompt')].map((p) => p.textContent),
            stderr: !!nb.querySelector('pre.notebook-stderr'), error: nb.querySelector('pre.notebook-error')?.textContent,
            html: nb.querySelector('.notebook-html')?.innerHTML, scripts: nb.querySelectorAll('script').length,
            badge: nb.querySelector('.held-picture')?.textContent };`),
      'the notebook with its plot',
      { timeout: 30000 },
    );
    assert.ok(seen.prompts.includes('In [3]:') && seen.prompts.includes('Out [3]:'));
    assert.ok(seen.stderr);
    assert.match(seen.error, /ValueError: bad/);
    assert.doesNotMatch(seen.error, /\u001b/);
    assert.equal(seen.html, '<b>x</b>');
    assert.equal(seen.scripts, 0);
    assert.equal(seen.badge, 'badge');
    await waitFor(async () => /6 cells/.test(await statusText(k)) && /Python 3 \(ipykernel\)/.test(await statusText(k)), 'the status lines');
    assert.ok(await sidebarVisible(), 'a fixed layer covers the sidebar');

    await k.script(`[...document.querySelectorAll('.pane.active .doc-shown .notebook a')].find((a) => a.textContent === 'go').click()`);
    await waitFor(
      () =>
        k.script(`const h = document.getElementById('übersicht'); const page = h.closest('.page');
          const top = h.getBoundingClientRect().top - page.getBoundingClientRect().top;
          return page.scrollTop > 0 && Math.abs(top) < 60;`),
      'the heading scrolled to',
    );
    await titleIsClean();
  });

  test('an old notebook counts both worksheets and shows its code; no headings, no contents', async () => {
    await open('nb/old.ipynb');
    await waitFor(async () => /7 cells/.test(await statusText(k)), '7 cells');
    const state = await k.script(`return { code: document.querySelector('.pane.active .doc-shown .notebook-source')?.textContent,
      contents: document.querySelector('button[aria-label="Contents"]')?.disabled };`);
    assert.match(state.code, /x = 1/);
    assert.equal(state.contents, true);
  });

  const footer = () =>
    k.script(`const s = document.querySelector('.pane.active .doc-shown .ebook-status');
      return s ? { chapter: s.querySelector('.ebook-chapter').textContent, percent: s.lastElementChild.textContent } : null;`);

  // A turn pressed while the previous one still slides is dropped, as in the
  // reader itself; on a busy machine a slide can outlast any fixed pause, so
  // the key is pressed again until the book has moved forward.
  async function turnUntilForward(key, start) {
    await waitFor(
      async () => {
        await k.script(
          `window.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], bubbles: true, cancelable: true }))`,
          key,
        );
        const end = Date.now() + 2000;
        while (Date.now() < end) {
          if (parseInt((await footer())?.percent ?? '', 10) > start) return true;
          await sleep(200);
        }
        return false;
      },
      `${key} to go forward`,
      { timeout: 30000 },
    );
  }

  test('a book: chapter and progress, page turns, nested contents', async () => {
    await open('epub/book.epub');
    const first = await waitFor(async () => /^\d+%$/.test((await footer())?.percent ?? '') && footer(), 'the first page', {
      timeout: 30000,
    });
    assert.equal(first.chapter, 'Chapter One');
    await turnUntilForward('ArrowRight', parseInt(first.percent, 10));
    // A page turn still sliding ignores other moves.
    await sleep(1500);
    await k.script(`document.querySelector('button[aria-label="Contents"]').click()`);
    const items = await waitFor(
      () => k.script(`const rows = [...document.querySelectorAll('.contents-list button')]; return rows.length ? rows.map((r) => r.textContent.trim()) : null;`),
      'the contents',
    );
    assert.deepEqual(items, ['Chapter One', 'A nested part', 'Chapter Two', 'Chapter Three']);
    await k.script(`[...document.querySelectorAll('.contents-list button')].find((b) => b.textContent.includes('Chapter Three')).click()`);
    await waitFor(async () => (await footer())?.chapter === 'Chapter Three', 'the third chapter', { timeout: 30000 });
    await titleIsClean();
  });

  test('a book keeps its place while another document is shown', async () => {
    await open('epub/book.epub');
    const before = await waitFor(async () => (await footer())?.chapter === 'Chapter Three' && footer(), 'the saved chapter', {
      timeout: 30000,
    });
    await open('nb/old.ipynb');
    await open('epub/book.epub');
    await sleep(1000);
    const back = await waitFor(async () => /%$/.test((await footer())?.percent ?? '') && footer(), 'the book again', { timeout: 30000 });
    assert.deepEqual(back, before);
  });

  test('right-to-left books go forward with ArrowLeft; fixed-layout books show their pages', async () => {
    await open('epub/rtl.epub');
    const first = await waitFor(async () => /^\d+%$/.test((await footer())?.percent ?? '') && footer(), 'the rtl book', {
      timeout: 30000,
    });
    // A section still being laid out reports no place: the first one shown is the book's start.
    assert.equal(first.chapter, 'Chapter One');
    await turnUntilForward('ArrowLeft', parseInt(first.percent, 10));
    await open('epub/fxl.epub');
    await waitFor(async () => (await footer())?.chapter === 'Page 1', 'the first fixed page', { timeout: 30000 });
    await k.script(`document.querySelector('button[aria-label="Next page"]').click()`);
    await waitFor(async () => (await footer())?.chapter === 'Page 2', 'the second fixed page');
  });

  test('a hostile book runs nothing and fetches nothing through every section', async () => {
    await open('epub/hostile.epub');
    await waitFor(async () => (await footer())?.percent, 'the first section', { timeout: 30000 });
    // Turned until the last section shows, since a turn still sliding drops the next.
    const end = Date.now() + 60000;
    while ((await footer())?.chapter !== 'SVG') {
      assert.ok(Date.now() < end, 'timed out waiting for the SVG section');
      await k.script(`const b = document.querySelector('button[aria-label="Next page"]'); if (b && !b.disabled) b.click();`);
      await sleep(700);
      await titleIsClean();
    }
    await sleep(1500);
    await titleIsClean();
    assert.equal(beacon.hits.length, 0, 'a section reached the network');
  });

  test('books that cannot be opened say why', async () => {
    const message = () => k.script(`return document.querySelector('.pane.active .doc-shown .viewer-message[role=alert]')?.innerText ?? null;`);
    await open('epub/empty.epub');
    assert.match(await waitFor(message, 'the empty book message'), /Could not open this book\. This book has no pages\./);
    await open('epub/notzip.epub');
    assert.match(await waitFor(message, 'the not-zip message'), /^Could not open this book\. ./);
  });

  const pages = (selector) =>
    k.script(`const host = document.querySelector('.pane.active .doc-shown .word-pages');
      const root = host?.shadowRoot;
      if (!root || host.hidden) return null;
      const page = root.querySelector(arguments[0]);
      if (!page) return null;
      const r = page.getBoundingClientRect();
      return { width: r.width, text: root.textContent, inputs: root.querySelectorAll('input, textarea, select').length,
        padding: getComputedStyle(page).paddingTop };`, selector);

  test('a Word document: pages, word count, bookmark and relative links', async () => {
    await open('office/doc.docx');
    const shown = await waitFor(() => pages('section.docx'), 'the first page', { timeout: 30000 });
    assert.match(shown.text, /Paragraph 1\.0/);
    await waitFor(async () => /\d[\d,]* words/.test(await statusText(k)), 'the word count');
    const linkTo = (href) =>
      k.script(`const root = document.querySelector('.pane.active .doc-shown .word-pages').shadowRoot;
        root.querySelector('a[href="' + arguments[0] + '"]').click();`, href);
    await linkTo('#Bookmark1');
    await waitFor(
      () => k.script(`const desk = document.querySelector('.pane.active .doc-shown .word-desk'); return desk.scrollTop > 500;`),
      'the bookmark scrolled to',
    );
    await linkTo('https://example.org/');
    await waitFor(() => readLines(capture).includes('https://example.org/'), 'the opener');
    await linkTo('other.docx');
    await waitFor(
      () => k.script(`return document.querySelector('.headerbar-title .title')?.title === arguments[0];`, file('office/other.docx')),
      'other.docx to open',
    );
  });

  test('tracked changes and comments stay out of the Word page', async () => {
    await open('office/tracked.docx');
    const shown = await waitFor(() => pages('section.docx'), 'the tracked document', { timeout: 30000 });
    assert.match(shown.text, /Keep this inserted end\./);
    assert.doesNotMatch(shown.text, /DELETEDTEXT|COMMENTTEXT/);
  });

  test('font names that carry rules do not restyle or cover the program', async () => {
    await open('office/inject.docx');
    await waitFor(() => pages('section.docx'), 'the injected document', { timeout: 30000 });
    assert.ok(await sidebarVisible(), 'the document covers the sidebar');
    const outside = await k.script(`return { body: getComputedStyle(document.body).display,
      fonts: [...document.querySelectorAll('style[data-word-fonts]')].map((s) => s.textContent).join('') };`);
    assert.notEqual(outside.body, 'none');
    assert.doesNotMatch(outside.fonts, /body|:host/);
  });

  test('embedded fonts reach the page, except the program\'s own families and smuggled rules', async () => {
    await open('office/fonts.docx');
    await waitFor(() => pages('section.docx'), 'the document with fonts', { timeout: 30000 });
    const fonts = await waitFor(
      () => k.script(`return [...document.querySelectorAll('style[data-word-fonts]')].map((s) => s.textContent).join('\\n') || null;`),
      'the hoisted fonts',
    );
    assert.match(fonts, /Zed Embedded/);
    assert.match(fonts, /font-family: Y/);
    assert.doesNotMatch(fonts, /Inter|body|display/i);
    const wrapper = await k.script(`const w = document.querySelector('.pane.active .doc-shown .word-pages').shadowRoot.querySelector('.docx-wrapper');
      return getComputedStyle(w).backgroundColor;`);
    assert.equal(wrapper, 'rgba(0, 0, 0, 0)');
  });

  test('OpenDocument text: its page, links beside it, no form fields; without a layout an A4 page', async () => {
    await open('office/links.odt');
    const shown = await waitFor(() => pages('section.odt-page'), 'the odt page', { timeout: 30000 });
    assert.match(shown.text, /Bookmarked paragraph/);
    assert.equal(shown.inputs, 0);
    await k.script(`document.querySelector('.pane.active .doc-shown .word-pages').shadowRoot.querySelector('a[href="#Bookmark1"]').click()`);
    await waitFor(() => k.script(`return document.querySelector('.pane.active .doc-shown .word-desk').scrollTop > 200;`), 'the bookmark');
    await k.script(`document.querySelector('.pane.active .doc-shown .word-pages').shadowRoot.querySelector('a[href="other.odt"]').click()`);
    await waitFor(
      () => k.script(`return document.querySelector('.headerbar-title .title')?.title === arguments[0];`, file('office/other.odt')),
      'other.odt beside it to open',
    );
    await open('office/nolayout.odt');
    const a4 = await waitFor(() => pages('section.odt-page'), 'the page without a layout', { timeout: 30000 });
    assert.ok(Math.abs(a4.width - 793.7) < 3, `page width ${a4.width}`);
    assert.ok(Math.abs(parseFloat(a4.padding) - 75.59) < 0.1, `padding ${a4.padding}`);
  });

  test('Rich Text: text and picture on an A4 page', async () => {
    await open('office/x.rtf');
    const shown = await waitFor(() => pages('section.rtf-page'), 'the rtf page', { timeout: 60000 });
    assert.match(shown.text, /First paragraph/);
    const img = await k.script(`return !!document.querySelector('.pane.active .doc-shown .word-pages').shadowRoot.querySelector('.rtf-page img[src^="data:"], .rtf-page svg');`);
    assert.ok(img, 'the picture');
  });

  test('broken and oversized Word files say why, and the page keeps working', async () => {
    const message = () => k.script(`return document.querySelector('.pane.active .doc-shown .viewer-message[role=alert]')?.innerText ?? null;`);
    await open('office/bad.docx');
    assert.match(await waitFor(message, 'the bad.docx message', { timeout: 30000 }), /^This document could not be shown\. ./);
    await open('office/bomb.docx');
    assert.match(
      await waitFor(message, 'the bomb.docx message', { timeout: 30000 }),
      /^This document could not be shown\. .*unpacks to more than/,
    );
    await open('nb/old.ipynb');
    await waitFor(async () => /7 cells/.test(await statusText(k)), 'the notebook again');
    assert.equal(beacon.hits.length, 0);
  });
});
