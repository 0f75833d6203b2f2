// Documents opened from the command line, followed on disk, dropped on the
// window and picked in the open dialog.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { launch, newHome, waitFor } from './lib/harness.js';
import { writeRandom, writeText } from './lib/fixtures.js';
import { startHelper } from './lib/helpers.js';
import { bannerText, dragOntoWindow, dropOnPage, openInDialog, paneText, statusText, waitForPane } from './lib/page.js';
import { run } from './lib/x11.js';

const T = { timeout: 120000 };
const H = { timeout: 90000 };

const recent = async (k) => JSON.parse((await k.setting('preview.recent')) ?? '[]');
const title = (k) => k.script('return document.querySelector(".headerbar-title .title").textContent');

describe('two text files from the command line', T, () => {
  let k;
  let notes;
  let other;
  before(async () => {
    const home = newHome();
    notes = writeText(home.files, 'notes.txt', 'alpha beta gamma\ndelta epsilon\nzeta\n');
    other = writeText(home.files, 'other.txt', 'the second file\n');
    k = await launch({ home, args: [notes, other] });
  }, H);
  after(() => k?.close());

  test('both open in order, the first shown with its word and line counts', async () => {
    await waitForPane(k, (t) => t.includes('alpha beta gamma\ndelta epsilon\nzeta'), 'the first text in the pane');
    assert.equal(await title(k), 'notes.txt');
    await waitFor(async () => (await recent(k)).length === 2, 'both paths in the recent list');
    assert.deepEqual(await recent(k), [notes, other]);
    const status = await waitFor(async () => {
      const s = await statusText(k);
      return s?.includes('words') && s;
    }, 'the counts in the status bar');
    assert.match(status, /\b6 words\b[\s\S]*\b3 lines\b/);
    assert.match(status, /^Plain text \(TXT\)/);
  });

  test('a change on disk shows within the polling period', async () => {
    fs.appendFileSync(notes, 'eta theta written later\n');
    await waitForPane(k, (t) => t.includes('zeta\neta theta written later'), 'the changed text', { timeout: 6000 });
    await waitFor(async () => /\b10 words\b[\s\S]*\b4 lines\b/.test(await statusText(k)), 'the new counts');
    assert.equal(await bannerText(k), null);
  });

  test('a change to the document not shown marks its row until it is shown', async () => {
    const mark = () => k.script(`const row = [...document.querySelectorAll('.sidebar-files .row')]
      .find((r) => r.title === arguments[0]);
      return row ? row.querySelector('.row-changed[aria-label="Changed on disk"]') !== null : null;`, other);
    assert.equal(await mark(), false);
    const later = new Date(Date.now() + 60000);
    fs.utimesSync(other, later, later);
    await waitFor(mark, 'the changed mark', { timeout: 8000 });
    await k.script(`[...document.querySelectorAll('.sidebar-files .row')].find((r) => r.title === arguments[0]).click()`, other);
    await waitForPane(k, (t) => t.includes('the second file'), 'the marked document');
    assert.equal(await mark(), false);
  });

  test('Ctrl+A then Ctrl+C copies the shown text, not the rest of the window', async () => {
    await waitForPane(k, (t) => t.includes('the second file'), 'the second file shown');
    await k.driver.actions().keyDown(Key.CONTROL).sendKeys('a').sendKeys('c').keyUp(Key.CONTROL).perform();
    const expected = fs.readFileSync(other);
    await waitFor(() => {
      const out = run('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'buffer' });
      return Buffer.isBuffer(out) && out.equals(expected);
    }, 'the text alone from xclip', { timeout: 15000, interval: 500 });
  });
});

describe('a log of 700,000 lines', T, () => {
  let k;
  let log;
  before(async () => {
    const home = newHome();
    const lines = [];
    for (let i = 0; i < 700000; i++) lines.push(`2024-05-01 10:20:${String(i % 60).padStart(2, '0')} INFO line ${i} lorem ipsum dolor sit amet\n`);
    log = writeText(home.files, 'big.log', lines.join(''));
    // A locale whose numbers are grouped.
    k = await launch({ home, args: [log], env: { LC_ALL: '', LANG: 'en_US.UTF-8' } });
  }, H);
  after(() => k?.close());

  test('shows its first lines, then the counts; Ctrl+End reaches the last line', async () => {
    await waitForPane(k, (t) => t.includes('10:20:00 INFO line 0 lorem'), 'the first line', { timeout: 10000 });
    await waitFor(async () => /\b8,400,000 words\b[\s\S]*\b700,000 lines\b/.test(await statusText(k)), 'the counts',
      { timeout: 30000 });
    await k.driver.actions().keyDown(Key.CONTROL).sendKeys(Key.END).keyUp(Key.CONTROL).perform();
    await waitForPane(k, (t) => t.includes('INFO line 699999 lorem'), 'the last line');
  });

  test('Ctrl+A then Ctrl+C puts the whole text on the clipboard', async () => {
    await k.driver.actions().keyDown(Key.CONTROL).sendKeys('a').sendKeys('c').keyUp(Key.CONTROL).perform();
    const expected = fs.readFileSync(log);
    await waitFor(() => {
      const out = run('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'buffer', maxBuffer: 64 << 20 });
      return Buffer.isBuffer(out) && out.equals(expected);
    }, 'the whole log from xclip', { timeout: 30000, interval: 1000 });
  });

  test('a long text with characters of every width arrives whole', async () => {
    // 9 MB in parts: two- to four-byte characters straddle every cut.
    const unit = 'a\u00e9\u6771\u{1f600}\n';
    const text = '\ufeff\ufeff' + unit.repeat(Math.ceil((9 << 20) / Buffer.byteLength(unit)));
    const file = writeText(path.dirname(log), 'wide.txt', text);
    const hash = (s) => {
      let h = 0x811c9dc5;
      for (let i = 0; i < s.length; i++) h = Math.imul(h ^ s.charCodeAt(i), 16777619) >>> 0;
      return [s.length, h];
    };
    const got = await k.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      window.__KELVARA__.invoke('read_text', { path: arguments[0] }).then((s) => {
        let h = 0x811c9dc5;
        for (let i = 0; i < s.length; i++) h = Math.imul(h ^ s.charCodeAt(i), 16777619) >>> 0;
        done([s.length, h]);
      }, (e) => done(String(e)));`, file);
    // The first byte-order mark is dropped, the second is text.
    assert.deepEqual(got, hash(text.slice(1)));
  });

  test('lines appended on disk show, the count grows and the place is kept', async () => {
    const lineAtTop = () => k.script(`const r = document.querySelector('.pane.active .page').getBoundingClientRect();
      const c = document.caretRangeFromPoint(r.left + r.width / 2, r.top + 80);
      if (!c) return null;
      const t = c.startContainer.textContent;
      const start = t.lastIndexOf('\\n', c.startOffset - 1) + 1;
      return t.slice(start, t.indexOf('\\n', start));`);
    await k.driver.actions().keyDown(Key.CONTROL).sendKeys(Key.HOME).keyUp(Key.CONTROL).perform();
    for (let i = 0; i < 5; i++) await k.driver.actions().sendKeys(Key.PAGE_DOWN).perform();
    const before = await waitFor(lineAtTop, 'a line at the top');
    for (let i = 0; i < 3; i++) {
      fs.appendFileSync(log, `tick ${i}\n`);
      await new Promise((r) => setTimeout(r, 1000));
    }
    await waitFor(async () => /\b700,003 lines\b/.test(await statusText(k)), 'the grown count', { timeout: 30000 });
    assert.equal(await lineAtTop(), before);
  });
});

describe('two million numbers at the largest zoom', T, () => {
  let k;
  before(async () => {
    const home = newHome();
    const numbers = Array.from({ length: 2000000 }, (_, i) => i + 1).join('\n') + '\n';
    k = await launch({ home, args: [writeText(home.files, 'n.txt', numbers)] });
  }, H);
  after(() => k?.close());

  test('the end of the text is reachable', async () => {
    await waitForPane(k, (t) => t.startsWith('1\n2\n3\n'), 'the first numbers', { timeout: 10000 });
    for (let i = 0; i < 8; i++) await k.driver.actions().keyDown(Key.CONTROL).sendKeys('=').keyUp(Key.CONTROL).perform();
    await waitFor(() => k.script('return document.querySelector("[aria-label^=Bigger]")?.disabled'),
      'the largest zoom');
    await k.driver.actions().keyDown(Key.CONTROL).sendKeys(Key.END).keyUp(Key.CONTROL).perform();
    await waitForPane(k, (t) => /\n1999999\n2000000\s*$/.test(t), 'the last number');
  });
});

describe('files the viewers cannot show, and odd ones', T, () => {
  let k;
  let files;
  before(async () => {
    const home = newHome();
    const big = writeText(home.files, 'big.txt', 'a'.repeat(8192));
    fs.truncateSync(big, 52428801);
    const pipe = path.join(home.files, 'p.txt');
    run('mkfifo', [pipe]);
    const binary = path.join(home.files, 'x.local');
    fs.writeFileSync(binary, Buffer.from([0, 1]));
    const long = Array.from({ length: 5000 }, (_, i) => `line ${i} of a long text`).join('\n');
    files = {
      big,
      conf: writeText(home.files, 'app.conf.local', 'key = value\n'),
      binary,
      blob: writeRandom(home.files, 'blob.xyz', 4096),
      long: writeText(home.files, 'long.txt', long),
      other: writeText(home.files, 'other.txt', 'another text\n'),
    };
    k = await launch({ home, args: Object.values(files) });
    files.pipe = pipe;
  }, H);
  after(() => k?.close());

  const show = (file) => k.script(`[...document.querySelectorAll('.sidebar-files .row')]
    .find((r) => r.title === arguments[0]).click()`, file);
  const kind = async () => (await statusText(k))?.split('\n')[0];

  const rows = () => k.script('return [...document.querySelectorAll(".sidebar-files .row[title]")].map((r) => r.title)');

  test('a dropped pipe opens at once as an empty text', async () => {
    const { pipe, ...given } = files;
    await waitFor(async () => (await rows()).length === 6, 'the six documents given');
    assert.deepEqual(await rows(), Object.values(given));
    await dropOnPage(k, [pipe]);
    await waitFor(async () => (await rows()).includes(pipe), 'the pipe in the sidebar');
    await waitFor(async () => (await kind()) === 'Plain text (TXT)' && (await paneText(k)).trim() === '', 'an empty text');
  });

  test('a text over 50 MB says so, with the way to report it', async () => {
    await show(files.big);
    await waitForPane(k, (t) => t.includes('This file is too big to show as text. The limit is 50 MB.'), 'the limit');
    await k.script(`window.__reported = 0; window.addEventListener('preview:report', () => window.__reported++);
      [...document.querySelectorAll('.pane.active .doc-shown button')].find((b) => b.textContent.includes('Report this problem')).click()`);
    assert.equal(await k.script('return window.__reported'), 1);
  });

  test('kinds: a text with an unknown extension, a binary one, and an unknown kind', async () => {
    await show(files.conf);
    await waitFor(async () => (await kind()) === 'Plain text (LOCAL)', 'the text kind');
    await show(files.binary);
    await waitForPane(k, (t) => t.includes("Can't show this yet"), 'the unsupported page');
    assert.equal(await kind(), 'LOCAL file');
    await show(files.blob);
    const shown = await waitForPane(k, (t) => t.includes('.xyz files'), 'the unsupported page for .xyz');
    assert.match(shown, /Kelvara does not know how to show \.xyz files yet\./);
    assert.match(shown, /Open in default app/);
    assert.equal(await kind(), 'XYZ file');
    assert.equal(await title(k), 'blob.xyz');
  });

  test('in a hidden folder the bytes of a document and its text are refused alike', async () => {
    const hidden = path.join(path.dirname(files.big), '.hidden');
    const psd = writeText(hidden, 'layers.psd', '8BPS');
    const note = writeText(hidden, 'note.txt', 'a note in a hidden folder\n');
    await dropOnPage(k, [psd, note]);
    await waitFor(async () => (await rows()).includes(note), 'both in the sidebar');
    await show(psd);
    await waitForPane(k, (t) => t.includes('Error: Could not read the file (403).'), 'the refusal');
    await show(note);
    await waitForPane(k, (t) => t.includes('Could not open the file. Permission denied (os error 13)'), 'the text refused');
    assert.ok(!(await paneText(k)).includes('a note in a hidden folder'));
  });

  test('the scroll place of a document comes back when it is shown again', async () => {
    const scroll = () => k.script("return document.querySelector('.pane.active .page').scrollTop");
    await show(files.long);
    await waitForPane(k, (t) => t.includes('line 4999 of'), 'the long text');
    await k.script("document.querySelector('.pane.active .page').scrollTop = 3000");
    await waitFor(async () => Math.abs((await scroll()) - 3000) < 2, 'the scroll at 3000');
    // Its scroll event comes with the next frame.
    await k.asyncScript('requestAnimationFrame(() => requestAnimationFrame(arguments[0]))');
    await show(files.other);
    await waitForPane(k, (t) => t.includes('another text'), 'the other text');
    // The long text stays mounted but out of reach: no focus, no pointer.
    assert.deepEqual(await k.script(`const page = document.querySelector('.pane.active .page');
      const kept = page.querySelector('.kept-hidden *');
      kept.tabIndex = 0;
      kept.focus();
      const box = page.getBoundingClientRect();
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + 40);
      return [!!kept, !!document.activeElement.closest('.kept-hidden'), !!hit?.closest('.kept-hidden')];`), [true, false, false]);
    await show(files.long);
    await waitFor(async () => Math.abs((await scroll()) - 3000) < 50, 'the place back at about 3000');
  });
});

describe('the empty window, then three documents split', T, () => {
  let k;
  let home;
  before(async () => {
    home = newHome();
    k = await launch({ home });
  }, H);
  after(() => k?.close());

  test('invites a drop with its shelves; "+N more" shows the rest of "Text and code"', async () => {
    const text = await waitForPane(k, (t) => t.includes('Drop any document'), 'the drop zone');
    assert.match(text, /Open Files/);
    // One shelf for each kind with a viewer built into this program.
    assert.deepEqual(await k.script('return [...document.querySelectorAll(".dropzone-label")].map((l) => l.textContent)'),
      ['Documents', 'Pictures and media', 'Text and code', 'Archives, email and more']);
    const shelf = `[...document.querySelectorAll('.dropzone-shelf')].find((s) =>
      s.querySelector('.dropzone-label').textContent === 'Text and code')`;
    const stickers = () => k.script(`return ${shelf}.querySelectorAll('.dropzone-sticker:not(.more)').length`);
    const shown = await stickers();
    const more = Number((await k.script(`return ${shelf}.querySelector('.dropzone-sticker.more').textContent`)).match(/\d+/)[0]);
    await k.script(`${shelf}.querySelector('.dropzone-sticker.more').click()`);
    assert.equal(await stickers(), shown + more);
    assert.ok(shown + more > 100, `${shown + more} stickers`);
  });

  test('with A, B and C open and B shown, Ctrl+\\ shows C beside it', async () => {
    const [a, b, c] = ['a.txt', 'b.txt', 'c.txt'].map((n) => writeText(home.files, n, `This is ${n}.\n`));
    await dropOnPage(k, [a, b, c]);
    await waitForPane(k, (t) => t.includes('This is a.txt.'), 'a.txt');
    await k.script(`[...document.querySelectorAll('.sidebar-files .row')].find((r) => r.title === arguments[0]).click()`, b);
    await waitForPane(k, (t) => t.includes('This is b.txt.'), 'b.txt');
    await k.driver.actions().keyDown(Key.CONTROL).sendKeys('\\').keyUp(Key.CONTROL).perform();
    const panes = () => k.script('return [...document.querySelectorAll(".pane .page")].map((p) => p.innerText.trim())');
    await waitFor(async () => (await panes()).length === 2, 'two panes');
    assert.deepEqual(await panes(), ['This is b.txt.', 'This is c.txt.']);
  });
});

describe('drop and the open dialog', T, () => {
  let k;
  let source;
  let a;
  let b;
  let gone;
  let picked;
  before(async () => {
    const home = newHome();
    a = writeText(home.files, 'a.txt', 'dropped first\n');
    b = writeText(home.files, 'b.txt', 'dropped second\n');
    gone = path.join(home.files, 'gone.txt');
    picked = writeText(path.join(home.files, 'dialog'), 'picked.txt', 'chosen in the dialog\n');
    k = await launch({ home });
    const uris = [a, gone, path.dirname(picked), b].map((f) => pathToFileURL(f).href);
    source = await startHelper('drag_source.py', [1150, 100, ...uris], k.env);
  }, H);
  after(async () => {
    await source?.stop();
    await k?.close();
  });

  test('dropped files open; of a missing one and a folder, the later failure stays on the banner', async () => {
    await waitForPane(k, (t) => t.includes('Drop any document'), 'the drop zone');
    await dragOntoWindow(k);
    await waitForPane(k, (t) => t.includes('dropped first'), 'the first dropped file');
    assert.equal(await title(k), 'a.txt');
    assert.deepEqual(await recent(k), [a, b]);
    assert.equal(await bannerText(k), 'dialog: That is a folder, not a file.');
  });

  test('a file picked in the open dialog opens, and the earlier banner goes', async () => {
    await openInDialog(k, picked);
    await waitForPane(k, (t) => t.includes('chosen in the dialog'), 'the picked file');
    assert.equal(await title(k), 'picked.txt');
    assert.deepEqual(await recent(k), [picked, a, b]);
    assert.equal(await bannerText(k), null);
  });
});
