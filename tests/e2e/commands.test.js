// The command contract from the main window and a pop-out; the sender check
// and the navigation lock.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launch, sleep, waitFor } from './lib/harness.js';

const T = { timeout: 120000 };
const H = { timeout: 90000 };

// [command, args, expected]: a string is the rejection text, {json} the exact answer text,
// {prefix} the start of the rejection text.
const CONTRACT = [
  ['Read_text', {}, 'Command Read_text not found'],
  ['read_text', {}, 'Command read_text needs the argument path.'],
  ['read_text', { path: 5 }, { prefix: 'The argument path of command read_text is not valid: ' }],
  ['support_details', undefined, { json: '{"os":"linux","arch":"x86_64"}' }],
  ['dev_start', {}, { json: '{"files":[],"look":null,"background":false,"crash":[],"review":null}' }],
  ['report_blocked', { text: '' }, { json: 'null' }],
  ['report_blocked', {}, 'Command report_blocked needs the argument text.'],
  ['open_default_settings', {}, 'Only Windows sets default apps in Settings.'],
  ['plugin:window|minimize', {}, 'Command plugin:window|minimize not allowed by ACL'],
  ['plugin:process|exit', { code: 0 }, 'Command plugin:process|exit not allowed by ACL'],
  ['plugin:app|version', undefined, { json: '"0.2.1"' }],
];

async function checkContract(k, where) {
  for (const [cmd, args, want] of CONTRACT) {
    const got = await k.invoke(cmd, args);
    const label = `${where}: ${cmd} ${JSON.stringify(args)} -> ${JSON.stringify(got)}`;
    if (typeof want === 'string') assert.deepEqual(got, { ok: false, error: want }, label);
    else if (want.prefix) {
      assert.equal(got.ok, false, label);
      assert.equal(typeof got.error, 'string', label);
      assert.ok(got.error.startsWith(want.prefix) && got.error.length > want.prefix.length, label);
    } else assert.equal(got.json, want.json, label);
  }
  const bytes = await k.invokeBytes('read_text', [1, 2, 3]);
  assert.deepEqual(
    bytes,
    { ok: false, error: 'Command read_text takes the argument path, but the call used a bytes payload.' },
    where,
  );
}

describe('own commands: rejection texts and fixed answers', T, () => {
  let k;
  before(async () => {
    k = await launch();
  }, H);
  after(() => k?.close());

  test('the contract texts and fixed answers from the main window', async () => {
    await checkContract(k, 'main');
  });

  test('the same from a pop-out', async () => {
    const made = await k.invoke('plugin:webview|create_webview_window', {
      label: 'pop-1', url: '/', title: 'Pop one', width: 640, height: 520, minWidth: 400, minHeight: 300,
    });
    assert.equal(made.ok, true, JSON.stringify(made));
    await k.switchToLabel('pop-1');
    await k.waitForPage();
    await checkContract(k, 'pop-1');
    await k.switchToLabel('main');
  });
});

describe('sender check and locked navigation', T, () => {
  let k;
  before(async () => {
    k = await launch();
  }, H);
  after(() => k?.close());

  const refusal = { ok: false, error: 'Command support_details not allowed by ACL' };

  test('a raw message without the token, or with a made-up one, is refused', async () => {
    for (const token of [undefined, '0123456789abcdef0123456789abcdef']) {
      const r = await k.asyncScript(
        `const [token, done] = arguments;
         const m = { cmd: 'support_details', args: {} };
         if (token) m.token = token;
         window.webkit.messageHandlers.kelvara.postMessage(JSON.stringify(m))
           .then((v) => done(typeof v === 'string' ? JSON.parse(v) : v), (e) => done({ rejectedWith: String(e) }));`,
        token ?? null,
      );
      assert.deepEqual(r, refusal, `token ${token}`);
    }
  });

  test('a byte POST without the token, or with a made-up one, is refused', async () => {
    for (const token of [undefined, '0123456789abcdef0123456789abcdef']) {
      const r = await k.asyncScript(
        `const [token, done] = arguments;
         const headers = token ? { 'x-kelvara-token': token } : {};
         fetch('/__ipc/support_details', { method: 'POST', body: new Uint8Array([1]), headers })
           .then((r) => r.json()).then(done, (e) => done({ failed: String(e) }));`,
        token ?? null,
      );
      assert.deepEqual(r, refusal, `token ${token}`);
    }
  });

  test('navigating away leaves the page in place', async () => {
    await k.script('window.__e2eMarker = 42; location.href = "https://example.invalid/";');
    await sleep(2000);
    const r = await k.script('return { marker: window.__e2eMarker, href: location.href }');
    assert.equal(r.marker, 42, JSON.stringify(r));
    assert.ok(r.href.startsWith('kelvara://localhost/'), r.href);
  });

  test('window.open adds no window', async () => {
    await k.script('window.open("kelvara://localhost/"); window.open("https://example.invalid/", "_blank");');
    await sleep(1500);
    assert.equal((await k.driver.getAllWindowHandles()).length, 1);
  });
});
