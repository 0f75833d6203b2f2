// The frame's everyday tools in the real engine: the sidebar's right-click
// menu, the saved session across a restart, the command menu and the status
// bar's actions.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { launch, newHome, removeProfile, sleep, waitFor } from './lib/harness.js';
import { readLines, writeText } from './lib/fixtures.js';
import { startHelper } from './lib/helpers.js';
import { paneText, quitAndWait, waitForPane } from './lib/page.js';
import { run } from './lib/x11.js';

const T = { timeout: 180000 };
const H = { timeout: 90000 };

// Three text files whose names and texts tell them apart.
function threeFiles(home) {
  return ['notes.txt', 'report.txt', 'todo.txt'].map((name) =>
    writeText(home.files, name, `This is ${name.replace('.txt', '')} speaking.\n`),
  );
}

// The sidebar as sections: pinned and other paths, and each group's name,
// count, fold state and paths, in DOM order.
const sidebar = (k) =>
  k.script(`const nav = document.querySelector('.sidebar-files nav');
    const out = { pinned: [], groups: [], other: [], otherLabel: null };
    if (!nav) return out;
    const paths = (el) => [...el.querySelectorAll('.doc-row .row[title]')].map((b) => b.title);
    let section = null;
    for (const el of nav.children) {
      if (el.matches('.section-label')) {
        section = el.textContent.trim() === 'Pinned' ? 'pinned' : 'other';
        if (section === 'other') out.otherLabel = el.textContent.trim();
      } else if (el.matches('ul.groups')) {
        for (const g of el.querySelectorAll(':scope > li.group')) {
          const head = g.querySelector('.group-head');
          out.groups.push({ name: head.querySelector('.row-title')?.textContent ?? null,
            count: head.querySelector('.group-count')?.textContent ?? null,
            expanded: head.getAttribute('aria-expanded'), paths: paths(g) });
        }
      } else if (el.matches('ul') && section) out[section].push(...paths(el));
    }
    return out;`);

const centre = async (k, selector) => {
  const r = await k.script(
    `const el = document.querySelector(arguments[0]);
     if (!el) return null;
     const b = el.getBoundingClientRect();
     return { x: Math.round(b.left + b.width / 2), y: Math.round(b.top + b.height / 2) };`,
    selector,
  );
  assert.ok(r, `no element ${selector}`);
  return r;
};

// Tags every item of the open menus with its text; answers how many menus are open.
async function markItems(k) {
  return k.script(`const menus = [...document.querySelectorAll('[role="menu"]')];
    for (const m of menus) for (const i of m.querySelectorAll('[role="menuitem"]'))
      i.dataset.e2eLabel = i.textContent.trim();
    return menus.length;`);
}

// Clicks the item `label` of the open menu, found by its text, at its viewport centre.
async function chooseItem(k, label) {
  const sel = `[role="menuitem"][data-e2e-label="${label}"]`;
  await waitFor(async () => (await markItems(k)) > 0 && (await k.script('return !!document.querySelector(arguments[0])', sel)),
    `the menu item ${label}`);
  const at = await centre(k, sel);
  await k.driver.actions().move({ x: at.x, y: at.y }).pause(100).click().perform();
  await waitFor(async () => (await k.script('return document.querySelectorAll(\'[role="menu"]\').length')) === 0,
    'the menu to close');
}

// A real right-click on the sidebar row of `file`.
async function rightClickRow(k, file) {
  const at = await centre(k, `.sidebar-files .doc-row .row[title="${file}"]`);
  await k.driver.actions().move({ x: at.x, y: at.y }).pause(100).contextClick().perform();
  await waitFor(() => k.script('return !!document.querySelector(\'[role="menu"]\')'), 'the row menu');
}

const quit = quitAndWait;

describe('pins and groups made in the sidebar come back after a restart', T, () => {
  let home;
  let k;
  let notes, report, todo;
  before(() => {
    home = newHome();
    [notes, report, todo] = threeFiles(home);
  });
  after(async () => {
    await k?.close();
    if (home && !process.env.KELVARA_E2E_KEEP) removeProfile(home.root);
  });

  test('pin one, group two through the row menu, quit, start with no arguments', async () => {
    k = await launch({ home, args: [notes, report, todo] });
    await waitFor(async () => (await sidebar(k)).other.length === 3, 'three rows in the sidebar');
    assert.deepEqual((await sidebar(k)).other, [notes, report, todo]);

    await rightClickRow(k, todo);
    await chooseItem(k, 'Pin');
    await waitFor(async () => (await sidebar(k)).pinned.length === 1, 'the pinned row');

    // The rename starts once the menu has given focus back, and keeps it.
    await rightClickRow(k, notes);
    await chooseItem(k, 'Add to New Group');
    await sleep(300);
    const focus = await k.script(`const a = document.activeElement;
      return { label: a.getAttribute('aria-label'), value: a.value,
               selected: a.value.slice(a.selectionStart, a.selectionEnd) };`);
    assert.deepEqual(focus, { label: 'Group name', value: 'New group', selected: 'New group' });
    // The driver types capitals as small letters under Xvfb unless Shift is held.
    await k.driver.actions().keyDown(Key.SHIFT).sendKeys('w').keyUp(Key.SHIFT).sendKeys('ork', Key.ENTER).perform();
    await waitFor(async () => (await sidebar(k)).groups[0]?.name === 'Work', 'the group named Work');

    // Into the same group through the "Move to Group" submenu.
    await rightClickRow(k, report);
    await markItems(k);
    const sub = await centre(k, '[role="menuitem"][aria-haspopup="menu"]');
    await k.driver.actions().move({ x: sub.x, y: sub.y }).pause(100).move({ x: sub.x + 3, y: sub.y }).perform();
    await waitFor(async () => (await markItems(k)) === 2, 'the group submenu');
    await chooseItem(k, 'Work');

    const made = await waitFor(async () => {
      const s = await sidebar(k);
      return s.groups[0]?.paths.length === 2 && s;
    }, 'two rows in Work');
    const expected = {
      pinned: [todo],
      groups: [{ name: 'Work', count: '2', expanded: 'true', paths: [notes, report] }],
      other: [],
      otherLabel: null,
    };
    assert.deepEqual(made, expected);
    assert.match(await paneText(k), /This is notes speaking\./);
    await quit(k);

    k = await launch({ home });
    const back = await waitFor(async () => {
      const s = await sidebar(k);
      return s.pinned.length + s.groups.length > 0 && s;
    }, 'the restored sidebar');
    assert.deepEqual(back, expected);
    // An empty pane shows the first pin.
    await waitForPane(k, (t) => t.includes('This is todo speaking.'), 'the pinned document in the pane');
    assert.equal(await k.script('return document.querySelector(".sidebar-files .row.active").title'), todo);
    const stored = JSON.parse(await k.setting('preview.session'));
    assert.deepEqual([stored.paths, stored.pins, stored.groups.map((g) => [g.name, g.paths])],
      [[notes, report, todo], [todo], [['Work', [notes, report]]]], JSON.stringify(stored));
  });
});

describe('command menu and status bar actions', T, () => {
  let k;
  let fm;
  let fmLog;
  let notes, report, todo;
  before(async () => {
    const home = newHome();
    [notes, report, todo] = threeFiles(home);
    fmLog = path.join(home.run, 'file-manager.log');
    k = await launch({ home, args: [notes, report, todo] });
    fm = await startHelper('file_manager.py', [fmLog], k.env);
  }, H);
  after(async () => {
    await fm?.stop();
    await k?.close();
  });

  test('Ctrl+K, part of a name and Enter show that document; the menu goes', async () => {
    await waitForPane(k, (t) => t.includes('This is notes speaking.'), 'the first document');
    await k.driver.actions().keyDown(Key.CONTROL).sendKeys('k').keyUp(Key.CONTROL).perform();
    await waitFor(() => k.script('return document.activeElement?.classList.contains("command-input")'),
      'the command menu with its field focused');
    await k.driver.actions().sendKeys('rep').perform();
    await waitFor(() => k.script(`const s = document.querySelector('.command-list [aria-selected="true"] .row-title');
      return s && s.textContent === 'report.txt';`), 'report.txt selected');
    await k.driver.actions().sendKeys(Key.ENTER).perform();
    await waitForPane(k, (t) => t.includes('This is report speaking.'), 'report.txt in the pane');
    assert.equal(await k.script('return document.querySelector(".command-menu") === null'), true);
    assert.equal(await k.script('return document.querySelector(".sidebar-files .row.active").title'), report);
  });

  test('Copy Path puts the shown document\'s path on the clipboard', async () => {
    await k.driver.findElement({ css: '.statusbar button[aria-label="Copy Path"]' }).click();
    await waitFor(() => k.script(`const s = document.querySelector('.statusbar .status');
      return s && s.textContent === 'Path copied';`), '"Path copied"');
    await waitFor(() => run('xclip', ['-o', '-selection', 'clipboard']) === report, 'the path from xclip');
  });

  test('Show in Files asks the file manager to show the document', async () => {
    await k.driver.findElement({ css: '.statusbar button[aria-label="Show in Files"]' }).click();
    await waitFor(() => readLines(fmLog).length > 0, 'the file manager call');
    await sleep(500);
    assert.deepEqual(readLines(fmLog), [`ShowItems ${pathToFileURL(report).href}`]);
  });
});

describe('a recent file that is gone by the next start', T, () => {
  let home;
  let k;
  after(async () => {
    await k?.close();
    if (home && !process.env.KELVARA_E2E_KEEP) removeProfile(home.root);
  });

  test('picked under Ctrl+K it leaves the no-such-file banner, which Dismiss clears', async () => {
    home = newHome();
    const gone = writeText(home.files, 'gone.txt', 'soon gone\n');
    const kept = writeText(home.files, 'kept.txt', 'still here\n');
    k = await launch({ home, args: [gone, kept] });
    await waitForPane(k, (t) => t.includes('soon gone'), 'gone.txt');
    await k.script(`document.querySelector('.sidebar-files [aria-label="Close gone.txt"]').click()`);
    await waitForPane(k, (t) => t.includes('still here'), 'kept.txt in its place');
    await quit(k);
    fs.rmSync(gone);

    k = await launch({ home });
    await waitForPane(k, (t) => t.includes('still here'), 'the session back');
    await k.driver.actions().keyDown(Key.CONTROL).sendKeys('k').keyUp(Key.CONTROL).perform();
    await waitFor(() => k.script('return document.activeElement?.classList.contains("command-input")'), 'the command menu');
    await k.driver.actions().sendKeys('gone').perform();
    await waitFor(() => k.script(`const s = document.querySelector('.command-list [aria-selected="true"] .row-title');
      return s && s.textContent === 'gone.txt';`), 'gone.txt among the recent files');
    await k.driver.actions().sendKeys(Key.ENTER).perform();
    await waitFor(async () => (await k.script(`const b = document.querySelector('.banner[role=alert] .banner-text');
      return b ? b.textContent : null;`)) === 'gone.txt: Could not open the file. No such file or directory (os error 2)',
    'the banner');
    await k.script(`document.querySelector('.banner[role=alert] [aria-label="Dismiss"]').click()`);
    await waitFor(() => k.script("return document.querySelector('.banner[role=alert]') === null"), 'no banner');
  });
});

describe('the keyboard after a menu', T, () => {
  let k;
  before(async () => {
    const home = newHome();
    const lines = Array.from({ length: 2000 }, (_, i) => `Line ${i + 1} of a long text.`).join('\n');
    k = await launch({ home, args: [writeText(home.files, 'long.txt', lines + '\n')] });
  }, H);
  after(() => k?.close());

  const scrolled = () => k.script('return document.querySelector(".pane.active .page").scrollTop');

  test('after Escape from the command menu PageDown pages the document; from the settings menu the row has the focus', async () => {
    await waitForPane(k, (t) => t.includes('Line 1 of a long text.'), 'the long text');
    await k.driver.actions().keyDown(Key.CONTROL).sendKeys('k').keyUp(Key.CONTROL).perform();
    await waitFor(() => k.script('return document.activeElement?.classList.contains("command-input")'), 'the command menu');
    await k.driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitFor(() => k.script('return document.querySelector(".command-menu") === null'), 'the menu gone');
    await k.driver.actions().sendKeys(Key.PAGE_DOWN).perform();
    await waitFor(async () => (await scrolled()) > 100, 'the page moved by PageDown');

    await k.driver.findElement({ css: '.sidebar-footer .footer-block' }).click();
    await waitFor(() => k.script('return document.activeElement?.closest(".footer-menu") !== null'), 'the focus in the settings menu');
    await k.driver.actions().sendKeys(Key.ARROW_DOWN).perform();
    assert.equal(await k.script('return document.activeElement.textContent'), 'Configure default apps');
    await k.driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitFor(() => k.script('return document.querySelector(".footer-menu") === null'), 'the settings menu gone');
    assert.equal(await k.script('return document.activeElement.matches(".sidebar-footer .footer-block")'), true);
  });
});
