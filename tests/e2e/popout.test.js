// Pop-out windows as a user meets them: a document moved into a window of
// its own and back, its own zoom, and the process outliving the main window.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { alive, launch, newHome, waitFor } from './lib/harness.js';
import { writeText } from './lib/fixtures.js';
import { dropOnPage, showDocument } from './lib/page.js';
import { run, startWindowManager, visibleWindows, xprop } from './lib/x11.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const T = { timeout: 240000 };
const H = { timeout: 90000 };

function fixtures(home) {
  const pdf = path.join(home.files, 'chapters.pdf');
  execFileSync('/usr/bin/python3', [path.join(here, 'fixtures', 'make_pdf.py'), pdf, 'https://example.invalid/x']);
  return {
    notes: writeText(home.files, 'notes.txt', 'These are the notes.\n'),
    other: writeText(home.files, 'other.txt', 'This is the other file.\n'),
    pdf,
  };
}

// X11 windows whose title is exactly `title`.
const titled = (title) => {
  try {
    return run('xdotool', ['search', '--name', `^${title.replace(/[.]/g, '\\.')}$`])
      .split('\n')
      .filter(Boolean);
  } catch {
    return [];
  }
};

const sidebarPaths = (k) =>
  k.script(`return [...document.querySelectorAll('.doc-row .row[title]')].map((b) => b.title)`);
const bannerText = (k) =>
  k.script(`const b = document.querySelector('div.banner[role=alert] .banner-text'); return b ? b.textContent : null`);
const button = (k, label) => k.driver.findElement({ css: `button[aria-label="${label}"]` });

// Clicks "Pop Out" in the main header bar and points the session at the new window.
async function popOut(k, file) {
  await k.switchToLabel('main');
  await showDocument(k, file);
  const before = await k.driver.getAllWindowHandles();
  await button(k, 'Pop Out').click();
  const handle = await waitFor(
    async () => {
      const now = await k.driver.getAllWindowHandles();
      return now.find((h) => !before.includes(h));
    },
    'the pop-out handle',
    { timeout: 10000 },
  );
  await k.driver.switchTo().window(handle);
  await k.waitForPage();
  await waitFor(
    async () =>
      (await k.script('return document.querySelector(".pop span.title")?.textContent')) === path.basename(file),
    'the pop-out to name its document',
  );
  return handle;
}

// The click may not come back from a window that closes at once.
async function handlesAfterClick(k, label, count) {
  await button(k, label)
    .click()
    .catch((e) => {
      if (e.name !== 'NoSuchWindowError') throw e;
    });
  await waitFor(async () => (await k.driver.getAllWindowHandles()).length === count, `${count} window handles`);
}

describe('pop-out windows without a window manager', T, () => {
  let k;
  let files;
  before(async () => {
    const home = newHome();
    files = fixtures(home);
    k = await launch({ home, args: [files.notes, files.other, files.pdf] });
  }, H);
  after(() => k?.close());

  const title = () => k.script('return document.querySelector(".headerbar-title .title")?.textContent ?? null');

  test('a PDF pops out on its page and moves back into the main window', async () => {
    const pop = await popOut(k, files.pdf);
    const rect = await k.driver.manage().window().getRect();
    assert.deepEqual([rect.width, rect.height], [640, 520]);
    await waitFor(
      () =>
        k.script(`return [...document.querySelectorAll('.pdf-page[data-page="1"] .pdf-text span')]
        .some((s) => s.textContent.startsWith('Pelican1'))`),
      'the text of page 1 in the pop-out',
      { timeout: 30000 },
    );
    const wins = titled('chapters.pdf');
    assert.equal(wins.length, 1, 'one window titled chapters.pdf');
    assert.match(xprop(wins[0], 'WM_NORMAL_HINTS'), /program specified minimum size: 360 by 260/);

    // Without a window manager, keep-on-top is refused and stays off.
    await button(k, 'Keep on Top').click();
    await waitFor(async () => (await bannerText(k)) === 'This desktop cannot keep a window on top.', 'the refusal');
    assert.equal(await button(k, 'Keep on Top').getAttribute('aria-pressed'), 'false');

    await k.switchToLabel('main');
    assert.deepEqual(await sidebarPaths(k), [files.notes, files.other]);
    assert.match(await title(), /^(notes|other)\.txt$/);

    await k.driver.switchTo().window(pop);
    await handlesAfterClick(k, 'Move to Main Window', 1);
    await k.switchToLabel('main');
    await waitFor(async () => (await title()) === 'chapters.pdf', 'the main window to show chapters.pdf');
    assert.deepEqual(await sidebarPaths(k), [files.notes, files.other, files.pdf]);
    await waitFor(() => titled('chapters.pdf').length === 1, 'the main window titled chapters.pdf');
    assert.equal(await bannerText(k), null);
  });

  test('the zoom stays in the pop-out, and a reload after the main window remounts finds no document', async () => {
    const zoomBefore = await k.setting('preview.zoom');
    const pop = await popOut(k, files.notes);
    await k.driver.findElement({ css: '.page-inner' });
    for (let i = 0; i < 2; i++)
      await k.driver.actions().keyDown(Key.CONTROL).sendKeys('=').keyUp(Key.CONTROL).perform();
    await waitFor(
      async () => (await k.script('return getComputedStyle(document.querySelector(".page-inner")).zoom')) === '1.3',
      'the pop-out zoomed to 1.3',
    );
    // Ctrl+O opens no dialog here.
    const shown = visibleWindows(k.pid).length;
    await k.driver.actions().keyDown(Key.CONTROL).sendKeys('o').keyUp(Key.CONTROL).perform();
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal(visibleWindows(k.pid).length, shown);
    assert.equal((await k.driver.getAllWindowHandles()).length, 2);

    // The pop-out's calls pass the sender check and the window permissions.
    assert.equal((await k.invoke('support_details')).json, '{"os":"linux","arch":"x86_64"}');
    assert.equal((await k.invoke('plugin:window|set_title', { value: 'x' })).ok, true);
    await waitFor(() => titled('x').length === 1, 'the pop-out titled x');

    await k.switchToLabel('main');
    assert.equal(await k.setting('preview.zoom'), zoomBefore);
    await k.driver.navigate().refresh();
    await k.waitForPage();
    await waitFor(
      async () =>
        (await k.script('return window.__KELVARA__.settings.keys().filter((key) => key.startsWith("preview.pop."))'))
          .length === 0,
      'the hand-over keys to go',
    );

    await k.driver.switchTo().window(pop);
    await k.driver.navigate().refresh();
    await k.waitForPage();
    await waitFor(async () => (await bannerText(k)) === 'This window lost its document.', 'the lost-document banner');
    assert.equal(await k.script('return document.querySelectorAll(".pane").length'), 0);
    await handlesAfterClick(k, 'Move to Main Window', 1);
  });

  test('moving back a document the main window has opened again only shows it there', async () => {
    await k.switchToLabel('main');
    await dropOnPage(k, [files.notes]);
    const pop = await popOut(k, files.notes);
    await k.switchToLabel('main');
    await dropOnPage(k, [files.notes]);
    await showDocument(k, files.other);

    await k.driver.switchTo().window(pop);
    await handlesAfterClick(k, 'Move to Main Window', 1);
    await k.switchToLabel('main');
    await waitFor(async () => (await title()) === 'notes.txt', 'the main window to show notes.txt');
    assert.equal((await sidebarPaths(k)).filter((p) => p === files.notes).length, 1);
    assert.equal(await bannerText(k), null);
  });

  test('closing the main window leaves the pop-out running; closing the last one ends the program with 0', async () => {
    await k.switchToLabel('main');
    await dropOnPage(k, [files.notes]);
    const pop = await popOut(k, files.notes);

    await k.switchToLabel('main');
    await k.driver.close();
    await waitFor(async () => (await k.driver.getAllWindowHandles()).length === 1, 'one handle left');
    assert.equal(alive(k.pid), true);
    assert.equal(k.exitStatus(), null);

    await k.driver.switchTo().window(pop);
    await button(k, 'Move to Main Window').click();
    await waitFor(
      async () =>
        (await bannerText(k)) === 'Could not move notes.txt to the main window: No window is labelled "main".',
      'the banner of a move with no main window',
    );
    assert.equal((await k.driver.getAllWindowHandles()).length, 1);

    await k.driver.close().catch(() => {});
    assert.equal(await k.waitForExit(), 0);
  });
});

describe('keep on top under a window manager', T, () => {
  let wm;
  let k;
  let files;
  before(async () => {
    wm = await startWindowManager();
    const home = newHome();
    files = fixtures(home);
    k = await launch({ home, args: [files.notes, files.other] });
  }, H);
  after(async () => {
    await k?.close();
    await wm?.stop();
  });

  test('the button keeps the pop-out above the others and lets it go again', async () => {
    await popOut(k, files.notes);
    const [win] = titled('notes.txt');
    assert.ok(win, 'a window titled notes.txt');
    await button(k, 'Keep on Top').click();
    await waitFor(
      async () => (await button(k, 'Stop Keeping on Top').getAttribute('aria-pressed')) === 'true',
      'the button pressed',
    );
    await waitFor(() => xprop(win, '_NET_WM_STATE').includes('_NET_WM_STATE_ABOVE'), 'the above state');
    await button(k, 'Stop Keeping on Top').click();
    await waitFor(async () => (await button(k, 'Keep on Top').getAttribute('aria-pressed')) === 'false', 'unpressed');
    await waitFor(() => !xprop(win, '_NET_WM_STATE').includes('_NET_WM_STATE_ABOVE'), 'the above state gone');
    assert.equal(await bannerText(k), null);
  });
});
