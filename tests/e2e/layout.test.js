// The window's layout in the real engine: header bars whose controls never
// cover the title or each other, a frame that never scrolls, and a split whose
// sizes are the user's and come back after a restart.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { launch, newHome, removeProfile, sleep, waitFor } from './lib/harness.js';
import { quitAndWait } from './lib/page.js';
import { visibleWindows, xdotool } from './lib/x11.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const T = { timeout: 240000 };
const H = { timeout: 90000 };

function makeFiles(home) {
  const pdf = path.join(home.files, 'shared-mime-info-spec.pdf');
  execFileSync('/usr/bin/python3', [path.join(here, 'fixtures', 'make_pdf.py'), pdf, 'https://example.org/']);
  const md = path.join(home.files, 'release-notes-for-the-autumn-edition.md');
  fs.writeFileSync(md, '# Autumn\n\nWhat changed.\n\n## Fixes\n\nMany.\n');
  const json = path.join(home.files, 'data.json');
  fs.writeFileSync(json, JSON.stringify({ a: { b: 1, c: [1, 2] }, d: 'x' }));
  return { pdf, md, json };
}

// Every header bar's title and the controls a user can see, with their boxes;
// and the pairs among them that overlap or leave their bar.
const headerFaults = (k) =>
  k.script(`const faults = [];
    const bars = [...document.querySelectorAll('.content > .headerbar, .pane-bar')];
    const seen = (el) => el.checkVisibility({ visibilityProperty: true, opacityProperty: true })
      && getComputedStyle(el).visibility === 'visible';
    const name = (el) => el.getAttribute('aria-label') || el.textContent.trim() || el.className;
    for (const bar of bars) {
      const box = bar.getBoundingClientRect();
      const title = bar.querySelector('.title, .pane-title');
      // Tools folded behind More Tools float below the bar while open.
      const folded = (el) => !!el.closest('.header-more.folded > .header-more-panel');
      const parts = [title, ...[...bar.querySelectorAll('button, .segmented label, .pdf-count')].filter((el) => seen(el) && !folded(el))];
      const rects = parts.map((el) => [name(el), el.getBoundingClientRect()]);
      const titleRect = title.getBoundingClientRect();
      if (titleRect.width < 24) faults.push('title ' + name(title) + ' is ' + titleRect.width + 'px wide');
      for (const [n, r] of rects) {
        if (r.left < box.left - 0.5 || r.right > box.right + 0.5) faults.push(n + ' leaves its bar');
      }
      for (let i = 0; i < rects.length; i++)
        for (let j = i + 1; j < rects.length; j++) {
          const [a, r] = rects[i], [b, s] = rects[j];
          const w = Math.min(r.right, s.right) - Math.max(r.left, s.left);
          const h = Math.min(r.bottom, s.bottom) - Math.max(r.top, s.top);
          if (w > 0.5 && h > 0.5) faults.push(a + ' overlaps ' + b);
        }
    }
    return { bars: bars.length, faults };`);

// The viewer has put its tools into the header and drawn its document.
const ready = {
  pdf: `return document.querySelector(".pdf-count")?.textContent === "1 of 3"
    && !!document.querySelector("button[aria-label=Contents]:not([disabled])")`,
  md: 'return !!document.querySelector(".segmented[aria-label=View]") && !!document.querySelector(".pane.active .page h1")',
};

async function show(k, file) {
  await k.script(`[...document.querySelectorAll('.sidebar-files .doc-row .row')].find((b) => b.title === arguments[0]).click()`, file);
}

const quit = quitAndWait;

describe('header bars at the default and the minimum window size', T, () => {
  let k;
  let files;
  let win;
  before(async () => {
    const home = newHome();
    files = makeFiles(home);
    k = await launch({ home, args: [files.pdf, files.md, files.json] });
    await waitFor(() => k.script('return document.querySelectorAll(".sidebar-files .doc-row").length === 3'), 'the documents');
    win = visibleWindows(k.pid)[0];
  }, H);
  after(() => k?.close());

  const resize = async (w, h) => {
    xdotool('windowsize', win, w, h);
    await waitFor(async () => (await k.script('return [innerWidth, innerHeight]')).join() === `${w},${h}`, `a ${w}x${h} page`);
  };
  // The layout settles a frame after a resize or a new toolbar.
  const expectClean = async (what) => {
    await sleep(300);
    const { bars, faults } = await headerFaults(k);
    assert.ok(bars > 0, 'no header bar');
    assert.deepEqual(faults, [], what);
  };

  for (const [w, h] of [[1040, 720], [640, 420]]) {
    test(`${w}x${h}: a PDF, a Markdown file and a split keep title and controls apart`, async () => {
      await resize(w, h);
      // The PDF last, so that the split puts the Markdown file beside it.
      for (const kind of ['md', 'pdf']) {
        await show(k, files[kind]);
        await waitFor(() => k.script(ready[kind]), `the ${kind} toolbar`, { timeout: 30000 });
        await expectClean(`${kind} at ${w}x${h}`);
      }
      await k.script('document.querySelector(\'.headerbar-end button[aria-label^="Split"]\').click()');
      await waitFor(() => k.script('return document.querySelectorAll(".pane-bar").length === 2'), 'two pane bars');
      await waitFor(() => k.script(`return document.querySelectorAll('.pane-bar .viewer-toolbar:not(:empty)').length === 2`),
        'both panes\' toolbars');
      await expectClean(`split at ${w}x${h}`);
      await k.script('document.querySelector(\'.headerbar-end button[aria-label^="Join"]\').click()');
      await waitFor(() => k.script('return document.querySelectorAll(".pane-bar").length === 0'), 'one pane again');
    });
  }

  test('in a split at the minimum size the PDF tools wait behind More Tools, which opens and closes', async () => {
    await resize(640, 420);
    await show(k, files.pdf);
    await waitFor(() => k.script(ready.pdf), 'the PDF toolbar', { timeout: 30000 });
    await k.script('document.querySelector(\'.headerbar-end button[aria-label^="Split"]\').click()');
    const bar = '#pane-0 .pane-bar';
    await waitFor(() => k.script(`return !!document.querySelector('${bar} .header-more.folded')`), 'the PDF pane\'s tools to fold');
    const more = await k.driver.findElement({ css: `${bar} .header-more-button` });
    const next = await k.driver.findElement({ css: `${bar} .header-more-panel button[aria-label="Next page"]` });
    assert.equal(await next.isDisplayed(), false);
    await more.click();
    await waitFor(() => next.isDisplayed(), 'the folded tools');
    assert.equal(await more.getAttribute('aria-expanded'), 'true');
    await next.click();
    await waitFor(async () => (await k.script(`return document.querySelector('#pane-0 .pdf-count').textContent`)) === '2 of 3', 'page 2');
    await k.driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitFor(async () => !(await next.isDisplayed()), 'the tools to fold away');
    assert.equal(await k.script('return document.activeElement?.getAttribute("aria-label")'), 'More Tools');
    // Wide again, the tools are back in the bar and the button is gone.
    await resize(1040, 720);
    await waitFor(async () => !(await more.isDisplayed()), 'More Tools to go');
    assert.equal(await next.isDisplayed(), true);
    await k.script('document.querySelector(\'.headerbar-end button[aria-label^="Join"]\').click()');
  });

  test('rows of the JSON tree are one height, branches and leaves alike', async () => {
    await resize(1040, 720);
    await show(k, files.json);
    const rows = await waitFor(() => k.script(`const rows = [...document.querySelectorAll('.code-json-row')];
      return rows.length === 7 && rows.map((r) => [r.classList.contains('code-json-branch') ? 'branch' : 'leaf', Math.round(r.getBoundingClientRect().height)]);`),
      'the tree');
    const leaf = rows.find(([kind]) => kind === 'leaf')[1];
    assert.deepEqual(rows.filter(([, h]) => h !== leaf), [], `leaf rows are ${leaf}px`);
  });

  test('the frame never scrolls: no margin below the content, and focus in a pane moves nothing', async () => {
    await resize(1040, 720);
    await show(k, files.pdf);
    await waitFor(() => k.script(ready.pdf), 'the PDF', { timeout: 30000 });
    const frame = () =>
      k.script(`const c = document.querySelector('.content');
        const scrolled = [...document.querySelectorAll('*')].filter((el) => el.scrollTop > 0 && !el.closest('.page, .sidebar-files'));
        return { bottom: c.getBoundingClientRect().bottom, header: document.querySelector('.content > .headerbar').getBoundingClientRect().top,
          scrolled: scrolled.map((el) => el.className), margin: getComputedStyle(c).marginBottom };`);
    assert.deepEqual(await frame(), { bottom: 720, header: 0, scrolled: [], margin: '0px' });
    // Tab from the sidebar through the frame into the pane.
    await k.script('document.querySelector(".sidebar-files .doc-row .row").focus()');
    const inPane = () => k.script('return !!document.activeElement?.closest(".pane .page")');
    for (let i = 0; i < 40 && !(await inPane()); i++) await k.driver.actions().sendKeys(Key.TAB).perform();
    assert.equal(await inPane(), true, 'Tab reaches the pane');
    assert.deepEqual(await frame(), { bottom: 720, header: 0, scrolled: [], margin: '0px' });
  });
});

describe('the split bar', T, () => {
  let home;
  let files;
  before(() => {
    home = newHome();
    files = makeFiles(home);
  });
  after(() => removeProfile(home.root));

  const widths = (k) =>
    k.script(`return ['pane-0', 'pane-1'].map((id) => Math.round(document.getElementById(id).getBoundingClientRect().width))`);
  const split = async (k) => {
    await waitFor(() => k.script('return document.querySelectorAll(".sidebar-files .doc-row").length === 2'), 'both documents');
    await k.script('document.querySelector(\'.headerbar-end button[aria-label^="Split"]\').click()');
    await waitFor(() => k.script('return !!document.querySelector("#panes.split .split-bar[role=separator]")'), 'the split bar');
  };

  test('drags the panes to new sizes, which come back after a restart', async () => {
    let k = await launch({ home, args: [files.pdf, files.md] });
    let dragged;
    try {
      await split(k);
      const [a, b] = await widths(k);
      assert.ok(Math.abs(a - b) <= 2, `an even split first, not ${a} and ${b}`);
      const bar = await k.driver.findElement({ css: '.split-bar' });
      await k.driver.actions().move({ origin: bar }).press().move({ origin: bar, x: -150 }).move({ origin: bar, x: -160 }).release().perform();
      dragged = await waitFor(async () => {
        const w = await widths(k);
        return w[0] < a - 100 && w;
      }, 'the left pane to narrow');
      assert.ok(dragged[0] >= 240, `the left pane keeps its minimum, not ${dragged[0]}`);
      await waitFor(() => k.script('return window.__KELVARA__.settings.keys().some((key) => key.startsWith("react-resizable-panels:panes"))'),
        'the stored sizes');
      await quit(k);
      k = await launch({ home, args: [files.pdf, files.md] });
      await split(k);
      const back = await widths(k);
      assert.ok(Math.abs(back[0] - dragged[0]) <= 2 && Math.abs(back[1] - dragged[1]) <= 2,
        `sizes ${dragged} after the drag, ${back} after the restart`);
    } finally {
      await k.close({ keepHome: true });
    }
  });
});
