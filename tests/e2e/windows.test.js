// Pop-out windows, events between windows, closing, and the theme.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { alive, launch, sleep, waitFor } from './lib/harness.js';
import { geometry, run, startWindowManager, visibleWindows, waitForWindow } from './lib/x11.js';

const T = { timeout: 120000 };
const H = { timeout: 90000 };

function popOut(k, label, title = label) {
  return k.invoke('plugin:webview|create_webview_window', {
    label, url: '/', title, width: 640, height: 520, minWidth: 400, minHeight: 300,
  });
}

describe('pop-out windows and events', T, () => {
  let wm;
  let k;
  before(async () => {
    wm = await startWindowManager();
    k = await launch();
  }, H);
  after(async () => {
    await k?.close();
    await wm?.stop();
  });

  test('a pop-out appears at 640x520 and its emit_to reaches the listener in main', async () => {
    await k.script(`window.__e2eGot = [];
      window.__KELVARA__.listen('open-paths', (m) => window.__e2eGot.push(m));`);
    assert.equal((await popOut(k, 'pop-1', 'Pop one')).ok, true);
    const win = await waitForWindow(k.pid, (n) => n === 'Pop one', 'the pop-out');
    const g = geometry(win);
    assert.deepEqual([g.width, g.height], [640, 520]);

    await k.switchToLabel('pop-1');
    await k.waitForPage();
    const sent = await k.invoke('plugin:event|emit_to', { target: 'main', event: 'open-paths', payload: ['/x/a.txt'] });
    // The frame's own listener and this test's.
    assert.deepEqual(sent, { ok: true, value: 2, json: '2' });
    const none = await k.invoke('plugin:event|emit_to', { target: 'nobody', event: 'open-paths', payload: [] });
    assert.deepEqual(none, { ok: false, error: 'No window is labelled "nobody".' });
    const unheard = await k.invoke('plugin:event|emit_to', { target: 'main', event: 'nobody-listens', payload: [] });
    assert.deepEqual(unheard, { ok: false, error: 'The window "main" did not take the event "nobody-listens".' });

    await k.switchToLabel('main');
    assert.deepEqual(await k.script('return window.__e2eGot'), [{ event: 'open-paths', payload: ['/x/a.txt'] }]);
  });

  test('a window labelled "evil" is refused plugin commands and still gets own commands', async () => {
    assert.equal((await popOut(k, 'evil', 'Evil')).ok, true);
    await k.switchToLabel('evil');
    await k.waitForPage();
    assert.deepEqual(await k.invoke('plugin:window|set_title', { value: 'x' }), {
      ok: false,
      error: 'Command plugin:window|set_title not allowed by ACL',
    });
    assert.equal((await k.invoke('support_details')).json, '{"os":"linux","arch":"x86_64"}');
    await k.switchToLabel('main');
  });

  test('closing main keeps the process; closing the last window ends it with status 0', async () => {
    const close = (id) => run('wmctrl', ['-i', '-c', `0x${id.toString(16)}`]);
    const main = await waitForWindow(k.pid, (n) => n === 'Kelvara', 'the main window');
    close(main);
    await waitFor(() => !visibleWindows(k.pid).includes(main), 'the main window to close');
    const left = visibleWindows(k.pid);
    assert.equal(left.length, 2);
    assert.equal(alive(k.pid), true);
    assert.equal(k.exitStatus(), null);
    for (const id of left) close(id);
    assert.equal(await k.waitForExit(), 0);
  });
});

describe('window theme in every window', T, () => {
  let k;
  before(async () => {
    k = await launch();
  }, H);
  after(() => k?.close());

  const dark = () => k.script('return matchMedia("(prefers-color-scheme: dark)").matches');

  async function inEveryWindow(want, what) {
    for (const label of ['main', 'pop-1']) {
      await k.switchToLabel(label);
      await waitFor(async () => (await dark()) === want, `${what} in ${label}`);
    }
    await k.switchToLabel('main');
  }

  test('set_theme("dark") matches in every window; null restores the start value', async () => {
    const start = await dark();
    // The page's "system" look answers every colour change with set_theme(null);
    // a fixed look sets the theme once at mount and leaves it to the test.
    await k.script(`window.__KELVARA__.settings.set('preview.appearance',
      JSON.stringify({ style: 'gnome', scheme: 'light', accent: 'coral' })).catch(() => {});
      window.__e2eOld = 1; location.reload();`);
    await waitFor(() => k.script('return window.__e2eOld === undefined'), 'the reload');
    await k.waitForPage();
    await sleep(500); // the page's own set_theme at mount

    assert.equal((await popOut(k, 'pop-1')).ok, true);
    await k.switchToLabel('pop-1');
    await k.waitForPage();
    await k.switchToLabel('main');

    for (const [value, want] of [['dark', true], [null, start], ['light', false], [null, start]]) {
      const r = await k.invoke('plugin:window|set_theme', { value });
      assert.deepEqual(r, { ok: true, value: null, json: 'null' }, `set_theme ${value}`);
      await inEveryWindow(want, `set_theme ${value}`);
    }
  });
});
