// Drag and drop from another client, dialogs, the clipboard and the opener.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { launch, newHome, sleep, waitFor } from './lib/harness.js';
import { installCapture, readLines, writeText } from './lib/fixtures.js';
import { startHelper } from './lib/helpers.js';
import { geometry, run, visibleWindows, waitForWindow, xdotool } from './lib/x11.js';

const T = { timeout: 120000 };
const H = { timeout: 90000 };

describe('drag and drop of files', T, () => {
  let k;
  let source;
  let files;
  before(async () => {
    const home = newHome();
    files = [writeText(home.files, 'a.txt'), writeText(home.files, 'b c.pdf', '%PDF-1.4\n')];
    k = await launch({ home });
    const uris = [...files.map((f) => pathToFileURL(f).href), 'https://example.invalid/page'];
    source = await startHelper('drag_source.py', [1150, 100, ...uris], k.env);
  }, H);
  after(async () => {
    await source?.stop();
    await k?.close();
  });

  test('a drag from another program reports enter and drop with the two paths; the page stays', async () => {
    await k.script(`window.__e2eDrops = []; window.__e2eMarker = 7;
      window.__KELVARA__.listen('drag-drop', (m) => window.__e2eDrops.push(m.payload));`);
    const main = await waitForWindow(k.pid, (n) => n === 'Kelvara', 'the main window');
    const g = geometry(main);
    const [tx, ty] = [g.x + 500, g.y + 300];
    const steps = [[1220, 185], [1200, 190], [1150, 200], [1000, 250], [800, 280], [tx + 40, ty], [tx, ty], [tx + 5, ty + 5]];
    xdotool('mousemove', 1230, 180, 'sleep', 0.3, 'mousedown', 1, 'sleep', 0.3,
      ...steps.flatMap(([x, y]) => ['mousemove', x, y, 'sleep', 0.25]), 'sleep', 0.5, 'mouseup', 1);
    const drops = await waitFor(async () => {
      const got = await k.script('return window.__e2eDrops');
      return got.some((d) => d.kind === 'drop') && got;
    }, 'a drop report');
    assert.deepEqual(drops.map((d) => d.kind), ['enter', 'drop'], JSON.stringify(drops));
    for (const d of drops) {
      assert.deepEqual(d.paths, files, JSON.stringify(d));
      assert.equal(typeof d.position?.x, 'number', JSON.stringify(d));
    }
    assert.deepEqual(await k.script('return [window.__e2eMarker, location.origin]'), [7, 'kelvara://localhost']);
  });
});

describe('dialogs and clipboard', T, () => {
  let k;
  before(async () => {
    k = await launch();
  }, H);
  after(() => k?.close());

  // Waits for a window of the program that was not there, focuses it and presses `key`.
  async function answerDialog(known, key) {
    const dialog = await waitFor(() => visibleWindows(k.pid).find((id) => !known.includes(id)), 'a dialog');
    xdotool('windowfocus', '--sync', dialog);
    await sleep(200);
    xdotool('key', key);
    await waitFor(() => !visibleWindows(k.pid).includes(dialog), 'the dialog to close');
  }

  test('alert shows a dialog at once that Return closes', async () => {
    await waitForWindow(k.pid, (n) => n === 'Kelvara', 'the main window');
    const known = visibleWindows(k.pid);
    assert.equal(await k.script('return String(window.alert("Hello from the test"))'), 'undefined');
    await answerDialog(known, 'Return');
  });

  test('confirm answered with Escape gives false', async () => {
    const known = visibleWindows(k.pid);
    const answer = k.asyncScript(`const done = arguments[0];
      Promise.resolve(window.confirm('Go on?')).then((v) => done(v), (e) => done('rejected: ' + e));`);
    await answerDialog(known, 'Escape');
    assert.equal(await answer, false);
  });

  test('write_text puts the text on the clipboard', async () => {
    assert.deepEqual(await k.invoke('plugin:clipboard-manager|write_text', { text: 'x y' }), {
      ok: true, value: null, json: 'null',
    });
    await waitFor(() => run('xclip', ['-o', '-selection', 'clipboard']) === 'x y', 'xclip to read "x y"');
  });
});

describe('opener: links, files and the file manager', T, () => {
  let k;
  let fm;
  let capture;
  let fmLog;
  let text;
  let script;
  before(async () => {
    const home = newHome();
    capture = installCapture(home);
    fmLog = path.join(home.run, 'file-manager.log');
    text = writeText(home.files, 'notes.txt');
    script = writeText(home.files, 'run.sh', '#!/bin/sh\ntouch "$0.ran"\n');
    fs.chmodSync(script, 0o755);
    k = await launch({ home });
    fm = await startHelper('file_manager.py', [fmLog], k.env);
  }, H);
  after(async () => {
    await fm?.stop();
    await k?.close();
  });

  test('https and mailto reach their default application; file: and javascript: are refused', async () => {
    const https = 'https://example.invalid/page?q=1';
    const mailto = 'mailto:someone@example.invalid';
    for (const url of [https, mailto]) {
      assert.deepEqual(await k.invoke('plugin:opener|open_url', { url }), { ok: true, value: null, json: 'null' }, url);
    }
    for (const url of ['file:///etc/passwd', 'javascript:alert(1)']) {
      const r = await k.invoke('plugin:opener|open_url', { url });
      assert.equal(r.ok, false, url);
      assert.equal(typeof r.error, 'string', url);
    }
    await waitFor(() => readLines(capture).length >= 2, 'two launches in the capture log');
    await sleep(1000);
    assert.deepEqual(readLines(capture).sort(), [https, mailto].sort());
  });

  test('a target="_blank" link goes to the opener and the page stays', async () => {
    const href = 'https://example.invalid/from-a-link';
    await k.script(`const a = document.createElement('a');
      a.id = 'e2e-link'; a.href = arguments[0]; a.target = '_blank'; a.textContent = 'a link';
      document.body.prepend(a); window.__e2eMarker = 9;`, href);
    await k.driver.findElement({ id: 'e2e-link' }).click();
    await waitFor(() => readLines(capture).includes(href), 'the link in the capture log');
    assert.deepEqual(await k.script('return [window.__e2eMarker, location.origin]'), [9, 'kelvara://localhost']);
  });

  test('open_path refuses an executable and hands a document to its default application', async () => {
    assert.deepEqual(await k.invoke('plugin:opener|open_path', { path: script }), {
      ok: false,
      error: 'This file could run a program, so it is not opened from here.',
    });
    assert.equal((await k.invoke('plugin:opener|open_path', { path: text })).ok, true);
    await waitFor(() => readLines(capture).some((l) => l === text || l === pathToFileURL(text).href),
      'the document in the capture log');
    assert.equal(fs.existsSync(`${script}.ran`), false);
  });

  test('reveal_item_in_dir asks the file manager to show the item', async () => {
    assert.equal((await k.invoke('plugin:opener|reveal_item_in_dir', { path: text })).ok, true);
    await waitFor(() => readLines(fmLog).includes(`ShowItems ${pathToFileURL(text).href}`), 'the file manager call');
  });
});

describe('drags without a readable local file', T, () => {
  let k;
  let home;
  let source;
  before(async () => {
    home = newHome();
    k = await launch({ home });
  }, H);
  after(async () => {
    await source?.stop();
    await k?.close();
  });

  const watchDrops = () => k.script(`window.__e2eDrops = [];
    window.__KELVARA__.listen('drag-drop', (m) => window.__e2eDrops.push(m.payload));`);

  test('a web link alone reports nothing and the drop zone stays idle', async () => {
    source = await startHelper('drag_source.py', [1150, 100, 'https://example.invalid/page'], k.env);
    await watchDrops();
    const main = await waitForWindow(k.pid, (n) => n === 'Kelvara', 'the main window');
    const g = geometry(main);
    const [tx, ty] = [g.x + 500, g.y + 300];
    xdotool('mousemove', 1230, 180, 'sleep', 0.3, 'mousedown', 1, 'sleep', 0.3,
      ...[[1200, 190], [1000, 250], [tx + 40, ty], [tx, ty]].flatMap(([x, y]) => ['mousemove', x, y, 'sleep', 0.25]));
    await sleep(1000);
    assert.equal(await k.script('return document.querySelector(".dropzone").className'), 'dropzone');
    xdotool('mouseup', 1);
    await sleep(1500);
    assert.deepEqual(await k.script('return window.__e2eDrops'), []);
    await source.stop();
    source = null;
  });

  test('a file whose name is not UTF-8 is handed on with replacement marks and fails on the banner', async () => {
    const bad = Buffer.concat([Buffer.from(path.join(home.files, 'caf')), Buffer.from([0xe9]), Buffer.from('.txt')]);
    fs.writeFileSync(bad, 'not shown\n');
    source = await startHelper('drag_source.py', [1150, 100, pathToFileURL(home.files).href + '/caf%E9.txt'], k.env);
    await watchDrops();
    const main = await waitForWindow(k.pid, (n) => n === 'Kelvara', 'the main window');
    const g = geometry(main);
    const [tx, ty] = [g.x + 500, g.y + 300];
    xdotool('mousemove', 1230, 180, 'sleep', 0.3, 'mousedown', 1, 'sleep', 0.3,
      ...[[1200, 190], [1000, 250], [tx + 40, ty], [tx, ty], [tx + 5, ty + 5]].flatMap(([x, y]) => ['mousemove', x, y, 'sleep', 0.25]),
      'sleep', 0.5, 'mouseup', 1);
    const banner = await waitFor(() => k.script(`const b = document.querySelector('.banner[role=alert] .banner-text');
      return b ? b.textContent : null;`), 'the banner');
    assert.match(banner, /^caf\uFFFD\.txt: /);
    const drops = await k.script('return window.__e2eDrops');
    assert.deepEqual(drops.at(-1).paths, [path.join(home.files, 'caf\uFFFD.txt')]);
  });
});
