// The slides viewer on presentations made by pptxgenjs and LibreOffice.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { launch, newHome, sleep, waitFor } from './lib/harness.js';
import { have, installCapture, readLines, startBeacon } from './lib/fixtures.js';
import { showDocument, statusText } from './lib/page.js';
import { geometry, visibleWindows, xdotool } from './lib/x11.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const T = { timeout: 300000 };
const H = { timeout: 240000 };
const CANDY = '/usr/lib/libreoffice/share/template/common/presnt/Candy.otp';

const counter = (k) => k.script(`return document.querySelector('.viewer-toolbar .slides-count')?.textContent ?? null`);
const button = (k, label) =>
  k.script(`const b = document.querySelector('.viewer-toolbar button[aria-label="' + arguments[0] + '"]');
    return b ? { disabled: b.disabled, pressed: b.getAttribute('aria-pressed') } : null;`, label);
const click = (k, label) =>
  k.script(`document.querySelector('.viewer-toolbar button[aria-label="' + arguments[0] + '"]').click()`, label);
const shadow = (k, body, ...args) =>
  k.script(`const root = document.querySelector('.pane.active .doc-shown .slides-host')?.shadowRoot;
    if (!root) return null;
    ${body}`, ...args);

async function contents(k) {
  await click(k, 'Contents');
  const rows = await waitFor(async () => {
    const titles = await k.script(`return [...document.querySelectorAll('.contents-menu .row-title')].map((r) => r.textContent)`);
    return titles.length && titles;
  }, 'the Contents rows');
  await click(k, 'Contents');
  return rows;
}

function office(args, cwd) {
  execFileSync('soffice', [`-env:UserInstallation=file://${cwd}/profile`, '--headless', ...args], {
    cwd,
    stdio: 'ignore',
    timeout: 180000,
  });
}

describe('slides', T, () => {
  let k;
  let capture;
  let beacon;
  const f = {};
  before(async () => {
    const home = newHome();
    capture = installCapture(home);
    beacon = await startBeacon();
    const dir = home.files;
    execFileSync(process.execPath, [path.join(here, 'fixtures', 'make_slides.mjs'), dir, String(beacon.port)]);
    for (const name of ['deck', 'titled', 'one', 'reordered', 'layers', 'evil', 'evil2', 'empty', 'noct', 'random']) {
      f[name] = path.join(dir, `${name}.pptx`);
    }
    f.bomb = path.join(dir, 'bomb.odp');
    if (have('soffice')) {
      const lo = path.join(home.run, 'lo');
      fs.mkdirSync(lo, { recursive: true });
      office(['--convert-to', 'odp', '--outdir', lo, f.deck, f.titled], lo);
      f.deckOdp = path.join(dir, 'deck-lo.odp');
      fs.copyFileSync(path.join(lo, 'deck.odp'), f.deckOdp);
      const back = path.join(lo, 'back');
      office(['--convert-to', 'pptx', '--outdir', back, path.join(lo, 'titled.odp')], lo);
      f.roundTrip = path.join(dir, 'titled-lo.pptx');
      fs.copyFileSync(path.join(back, 'titled.pptx'), f.roundTrip);
    }
    if (fs.existsSync(CANDY)) {
      f.candy = path.join(dir, 'candy.odp');
      fs.copyFileSync(CANDY, f.candy);
    }
    const all = Object.values(f);
    k = await launch({ home, args: all });
  }, H);
  after(async () => {
    await k?.close();
    beacon?.close();
  });

  // Shows a deck and waits for its own counter (the previous deck's is still there for a moment).
  // The row is clicked again while another document is shown: at start the open flow shows the first.
  const show = async (file, count) => {
    await showDocument(k, file);
    await waitFor(async () => {
      await k.script(`if (document.querySelector('.headerbar-title .title')?.title !== arguments[0])
        document.querySelector('.doc-row .row[title="' + arguments[0] + '"]')?.click();`, file);
      return (await counter(k))?.endsWith(` of ${count}`);
    }, `${path.basename(file)}'s counter`, { timeout: 30000 });
  };

  test('a titled deck counts its slides, lists their titles and shows its notes', async () => {
    await show(f.titled, 5);
    assert.equal(await counter(k), '1 of 5');
    await waitFor(async () => (await statusText(k))?.includes('5 slides'), 'the slide count in the status bar');
    assert.deepEqual(await contents(k), ['Slide title 1', 'Slide title 2', 'Slide 3', 'Slide title 4', 'Slide title 5']);
    await k.script('document.activeElement?.blur()');
    await k.driver.actions().sendKeys('\uE010').perform(); // End
    await waitFor(async () => (await counter(k)) === '5 of 5', 'the counter to read "5 of 5"');
    await sleep(1500);
    assert.equal((await button(k, 'Show speaker notes')).disabled, false);
    await click(k, 'Show speaker notes');
    assert.equal((await button(k, 'Hide speaker notes')).pressed, 'true');
    const notes = await shadow(k, `return [...root.querySelectorAll('.slides-notes-wrap')].filter((n) => !n.hidden)
      .map((n) => n.textContent)`);
    assert.deepEqual(notes, ['Notes for slide 1', 'Notes for slide 3', 'Notes for slide 5']);
    await click(k, 'Hide speaker notes');
  });

  test('quick next-slide keys settle on the right slide without going back on the way', async () => {
    await show(f.titled, 5);
    await k.driver.actions().sendKeys('\uE011').perform(); // Home
    await waitFor(async () => (await counter(k)) === '1 of 5', 'the first slide');
    await waitFor(() => shadow(k, `return root.querySelector('.slides-frame').getBoundingClientRect().top > 0`), 'slide 1 in view');
    await sleep(1200);
    await k.script(`window.__seen = [];
      const c = document.querySelector('.viewer-toolbar .slides-count');
      window.__watch = new MutationObserver(() => window.__seen.push(c.textContent));
      window.__watch.observe(c, { childList: true, characterData: true, subtree: true });
      window.__keys = []; window.addEventListener('keydown', (e) => window.__keys.push(e.key + ':' + e.defaultPrevented));`);
    await k.driver.actions().sendKeys('\uE014', '\uE014', '\uE014').perform(); // Right × 3
    await waitFor(async () => (await counter(k)) === '4 of 5', 'the counter to read "4 of 5"').catch(async (e) => {
      e.message += `; it went ${await k.script('return window.__seen.join(", ")')}`;
      e.message += `; keys ${await k.script('return window.__keys.join(", ")')}`;
      e.message += `; state ${JSON.stringify(await k.script(`return [document.querySelector('.headerbar-title .title')?.title,
        [...document.querySelectorAll('.slides-count')].map((c) => c.textContent),
        document.querySelector('.pane.active .doc-shown .slides-host')?.shadowRoot?.querySelectorAll('.slides-frame').length,
        document.querySelector('.pane.active .doc-shown .slides-view')?.scrollTop]`))}`;
      e.message += `; focus ${await k.script('const a = document.activeElement; return a ? a.outerHTML.slice(0, 200) : "none"')}`;
      e.message += `; panes ${await k.script('return [...document.querySelectorAll(".pane")].map((p) => p.className).join("|")')}`;
      throw e;
    });
    await sleep(1500);
    const seen = await k.script('window.__watch.disconnect(); return window.__seen');
    assert.equal(await counter(k), '4 of 5');
    const numbers = seen.map((s) => parseInt(s, 10));
    assert.deepEqual(numbers, [...numbers].sort((a, b) => a - b), `the counter went ${seen.join(', ')}`);
    await k.script(`document.querySelector('.viewer-toolbar button[aria-label="Next slide"]').focus()`);
    await k.driver.actions().sendKeys(' ').perform();
    await waitFor(async () => (await counter(k)) === '5 of 5', 'one slide on');
    await sleep(800);
    assert.equal(await counter(k), '5 of 5');
  });

  test('a bigger zoom keeps the current slide in the middle of the view', async () => {
    await show(f.titled, 5);
    await k.driver.actions().sendKeys('\uE011').perform(); // Home
    await click(k, 'Next slide');
    await click(k, 'Next slide');
    await waitFor(async () => (await counter(k)) === '3 of 5', 'slide 3');
    await sleep(1500);
    const offset = () => shadow(k, `const view = document.querySelector('.pane.active .doc-shown .slides-view').getBoundingClientRect();
      const frame = root.querySelectorAll('.slides-frame')[2].getBoundingClientRect();
      return (frame.top + frame.height / 2) - (view.top + view.height / 2);`);
    const scale = () => k.script(`return document.querySelector('.pane.active .doc-shown .slides-view').style.getPropertyValue('--slides-scale')`);
    const before = await scale();
    await k.script('document.activeElement?.blur()');
    await k.driver.actions().keyDown('\uE009').sendKeys('=').keyUp('\uE009').perform();
    await waitFor(async () => (await scale()) !== before, 'the scale to change');
    await sleep(800);
    assert.equal(await counter(k), '3 of 5');
    const off = await offset();
    assert.ok(Math.abs(off) <= 2, `slide 3 sits ${off}px from the middle`);
    await k.driver.actions().keyDown('\uE009').sendKeys('0').keyUp('\uE009').perform();
  });

  test('a one-slide deck has no outline and no notes', async () => {
    await show(f.one, 1);
    assert.equal(await counter(k), '1 of 1');
    assert.equal((await button(k, 'Show speaker notes')).disabled, true);
    assert.equal(await shadow(k, `return root.querySelectorAll('[aria-current]').length`), 0);
  });

  test('a link on a slide opens outside on a click, and not on a middle click', async () => {
    await show(f.deck, 3);
    await click(k, 'Next slide');
    await click(k, 'Next slide');
    await waitFor(async () => (await counter(k)) === '3 of 3', 'slide 3');
    await sleep(1200);
    const at = await shadow(k, `const a = root.querySelector('a[href="https://example.org/"]');
      const r = a.getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`);
    // A real middle click: the driver's own releases as the primary button.
    const [win] = visibleWindows(k.pid);
    const g = geometry(win);
    const before = await k.script('return location.href');
    xdotool('mousemove', g.x + at.x, g.y + at.y, 'click', 2);
    await sleep(1500);
    assert.deepEqual(readLines(capture), []);
    assert.equal(visibleWindows(k.pid).length, 1);
    const { Origin } = await import('selenium-webdriver');
    await k.driver.actions().move({ origin: Origin.VIEWPORT, x: at.x, y: at.y }).click().perform();
    await waitFor(() => readLines(capture).includes('https://example.org/'), 'the link in the capture log');
    assert.deepEqual(readLines(capture), ['https://example.org/']);
    assert.equal(await k.script('return location.href'), before);
  });

  test('the slide list decides the order', async () => {
    await show(f.reordered, 5);
    assert.equal(await counter(k), '1 of 5');
    const rows = await contents(k);
    assert.deepEqual(rows.slice(0, 3), ['Slide title 5', 'Slide title 4', 'Slide 3']);
  });

  test('the layout shapes lie over the master ones', async () => {
    await show(f.layers, 5);
    await sleep(1000);
    const at = await shadow(k, `const mark = root.querySelector('.slide').querySelector('path[fill="#00FF00"]');
      const r = mark.getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`);
    const g = geometry(visibleWindows(k.pid)[0]);
    const shot = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'kelvara-shot-')), 'shot.png');
    execFileSync('import', ['-window', 'root', shot]);
    const pixel = execFileSync('convert', [shot, '-crop', `1x1+${g.x + at.x}+${g.y + at.y}`, 'txt:-'], { encoding: 'utf8' });
    fs.rmSync(path.dirname(shot), { recursive: true, force: true });
    assert.match(pixel, /#00FF00/i, pixel);
  });

  test('an empty deck shows no slides and no failure', async () => {
    await show(f.empty, 0);
    assert.equal(await counter(k), '0 of 0');
    await waitFor(async () => (await statusText(k))?.includes('0 slides'), '"0 slides" in the status bar');
    assert.equal(await k.script(`return !!document.querySelector('.pane.active .doc-shown [role=alert]')`), false);
    assert.equal((await button(k, 'Previous slide')).disabled, true);
    assert.equal((await button(k, 'Next slide')).disabled, true);
    await k.driver.actions().sendKeys('\uE014', '\uE010').perform();
    assert.equal(await counter(k), '0 of 0');
  });

  test('hostile decks reach nothing on the network', async () => {
    for (const file of [f.evil, f.evil2]) {
      await show(file, 1);
      assert.ok((await shadow(k, `return root.textContent`)).includes('Link'));
    }
    await sleep(1500);
    assert.equal(beacon.hits.length, 0, `${beacon.hits.length} connections reached the loopback listener`);
  });

  test('files that are not presentations say why', async () => {
    for (const [file, message] of [
      [f.random, 'invalid zip data'],
      [f.noct, 'There is no [Content_Types].xml in this file.'],
      [f.bomb, 'This file unpacks to more than 256 MB.'],
    ]) {
      await showDocument(k, file);
      const text = await waitFor(
        () => k.script(`return document.querySelector('.pane.active .doc-shown [role=alert] p')?.textContent`),
        `the failure of ${path.basename(file)}`,
        { timeout: 30000 },
      );
      assert.equal(text, `This presentation could not be shown. ${message}`);
    }
  });

  test('LibreOffice files: tables, charts as objects, titles from placeholders', { skip: !have('soffice') }, async () => {
    await show(f.deckOdp, 3);
    assert.equal(await counter(k), '1 of 3');
    const third = await shadow(k, `const s = root.querySelectorAll('.slide')[2];
      return { table: !!s.querySelector('table.slide-table'), stands: [...s.querySelectorAll('.slide-stand')].map((e) => e.textContent),
        cells: [...s.querySelectorAll('td')].map((td) => td.textContent) };`);
    assert.equal(third.table, true);
    assert.ok(third.cells.includes('A1'), JSON.stringify(third));
    const second = await shadow(k, `return [...root.querySelectorAll('.slide')[1].querySelectorAll('.slide-stand')].map((e) => e.textContent)`);
    assert.deepEqual(second, ['Object', 'Object']);
    const notes = await shadow(k, `return root.querySelector('.slide-notes')?.textContent`);
    assert.equal(notes, 'Say hello to everyone.');

    await show(f.roundTrip, 5);
    assert.deepEqual(await contents(k), ['Slide title 1', 'Slide title 2', 'Slide 3', 'Slide title 4', 'Slide title 5']);
  });

  test('a LibreOffice template shows its 16:9 pages with turned shapes in place', { skip: !fs.existsSync(CANDY) }, async () => {
    await show(f.candy, 13);
    assert.equal(await counter(k), '1 of 13');
    const slides = await shadow(k, `return [...root.querySelectorAll('.slide')].map((s) => [s.style.width, s.style.height])`);
    assert.equal(slides.length, 13);
    for (const [w, h] of slides) {
      assert.ok(Math.abs(parseFloat(w) - 793.7) < 1 && Math.abs(parseFloat(h) - 446.46) < 1, `${w} × ${h}`);
    }
    const piled = await shadow(k, `return [...root.querySelectorAll('.slide-item')]
      .filter((e) => e.style.transformOrigin === '0px 0px' || e.style.transformOrigin === '0 0')
      .filter((e) => parseFloat(e.style.left) === 0 && parseFloat(e.style.top) === 0).length`);
    assert.equal(piled, 0);
  });
});

describe('slides in a resized window with classic scroll bars', T, () => {
  let k;
  let win;
  let file;
  before(async () => {
    const home = newHome();
    execFileSync(process.execPath, [path.join(here, 'fixtures', 'make_slides.mjs'), home.files]);
    file = path.join(home.files, 'titled.pptx');
    k = await launch({ home, args: [file], env: { GTK_OVERLAY_SCROLLING: '0' } });
    await waitFor(async () => (await counter(k)) === '1 of 5', 'the deck', { timeout: 30000 });
    win = visibleWindows(k.pid)[0];
  }, H);
  after(() => k?.close());

  const offset = () => shadow(k, `const view = document.querySelector('.pane.active .doc-shown .slides-view').getBoundingClientRect();
    const frame = root.querySelectorAll('.slides-frame')[2].getBoundingClientRect();
    return (frame.top + frame.height / 2) - (view.top + view.height / 2);`);
  const scale = () => k.script(`return document.querySelector('.pane.active .doc-shown .slides-view').style.getPropertyValue('--slides-scale')`);

  test('the current slide stays in the middle and the scale settles', async () => {
    await click(k, 'Next slide');
    await click(k, 'Next slide');
    await waitFor(async () => (await counter(k)) === '3 of 5', 'slide 3');
    await sleep(1500);
    const [w0, h0] = await k.script('return [innerWidth, innerHeight]');
    for (const [w, h] of [[900, 700], [w0, h0]]) {
      xdotool('windowsize', win, w, h);
      await waitFor(async () => (await k.script('return [innerWidth, innerHeight]')).join() === `${w},${h}`, `a ${w}x${h} page`);
      // The scale follows the view, then settles: two readings a second apart agree (a scroll bar
      // feeding back into the fit never does).
      await waitFor(async () => {
        const [vw, vh, now] = await k.script(`const v = document.querySelector('.pane.active .doc-shown .slides-view');
          return [v.clientWidth, v.clientHeight, Number(v.style.getPropertyValue('--slides-scale'))]`);
        return Math.abs(now - Math.min((vw - 32) / 960, (vh - 40) / 540)) < 0.01;
      }, 'the scale to follow the view', { timeout: 20000 });
      await waitFor(async () => {
        const first = await scale();
        await sleep(1000);
        return (await scale()) === first;
      }, 'the scale to settle', { timeout: 20000 });
      assert.equal(await counter(k), '3 of 5');
      const off = await offset();
      const box = await k.script(`const v = document.querySelector('.pane.active .doc-shown .slides-view');
        return [v.scrollWidth, v.clientWidth, v.clientHeight, v.offsetHeight, v.scrollTop, v.style.getPropertyValue('--slides-scale')].join(' ')`);
      assert.ok(Math.abs(off) <= 2, `at ${w}x${h} slide 3 sits ${off}px from the middle (${box})`);
    }
  });
});
