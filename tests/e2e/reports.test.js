// Problem reports against the loopback stand-ins, for a user whose home folder
// carries the name "annabel": a broken document, window errors, and issue
// reports through the real support-chat client.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, newHome, removeProfile, sleep, waitFor } from './lib/harness.js';
import { installCapture, readLines, writeText } from './lib/fixtures.js';
import { waitForPane } from './lib/page.js';
import { SITE, events, fromPid, senderId, startStandIn } from './fixtures/stand_in.js';

// A first start: no data folder of the program exists yet (the default-apps offer is not pre-set).
const FIRST_RUN = { offerDefaults: true };

const T = { timeout: 180000 };
const H = { timeout: 90000 };
const PRIVATE = ['annabel', 'Secret', 'tax return', 'tax-return'];

// A fresh profile whose HOME is .../home/annabel.
function annabelHome() {
  const home = newHome('kelvara-reports', FIRST_RUN);
  const dir = path.join(home.root, 'home', 'annabel');
  fs.mkdirSync(dir, { recursive: true });
  home.home = dir;
  home.env.HOME = dir;
  return home;
}

function assertNothingPrivate(standIn) {
  const text = standIn.text();
  for (const word of PRIVATE) assert.ok(!text.includes(word), `"${word}" reached the stand-in`);
}

const windowErrors = (log, id) =>
  events(log, '$exception', id).filter((r) => String(r.json.properties.source).startsWith('window_'));

// The settings menu's "Report an issue", then the sheet.
async function openSheet(k) {
  // After a reload the page may not have drawn its sidebar yet.
  await waitFor(() => k.script(`const b = document.querySelector('.sidebar-footer button.footer-block');
    if (!b) return false; b.click(); return true;`), 'the settings row');
  await waitFor(() => k.script(`const row = [...document.querySelectorAll('.footer-menu button.row')]
      .find((b) => b.textContent === 'Report an issue');
    if (!row) return false; row.click(); return true;`), 'the menu row "Report an issue"');
  await waitFor(() => k.script(`return !!document.querySelector('.report-sheet textarea')`), 'the report sheet');
}

// Types into the sheet's fields the way React sees typing, once the sheet has
// its detail rows, and again if a render put back an older value.
async function fill(k, text, email) {
  await waitFor(() => k.script(`return document.querySelectorAll('.report-payload dd').length >= 3`), 'the detail rows');
  await waitFor(async () => {
    await k.script(`const put = (el, value) => {
        if (el.value === value) return;
        Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, value);
        el.dispatchEvent(new Event('input', { bubbles: true }));
      };
      put(document.querySelector('.report-sheet textarea'), arguments[0]);
      put(document.querySelector('.report-sheet input[type=email]'), arguments[1]);
      return 1;`, text, email);
    await sleep(300);
    return k.script(`return document.querySelector('.report-sheet textarea').value === arguments[0] &&
      document.querySelector('.report-sheet input[type=email]').value === arguments[1]`, text, email);
  }, 'the typed message and address');
}

const clickText = (k, selector, text) =>
  k.script(`const b = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1]);
    if (!b) return false; b.click(); return true;`, selector, text);

// Picks an area of the window by dragging over the picker.
async function pickArea(k) {
  assert.ok(await clickText(k, '.report-sheet button', 'Pick an area') || await clickText(k, '.report-sheet button', 'Retake'));
  await waitFor(() => k.script(`const i = document.querySelector('.area-picker img');
    return !!i && i.complete && i.naturalWidth > 0;`), 'the area picker', { timeout: 30000 });
  const origin = 'viewport';
  await k.driver.actions({ async: true })
    .move({ x: 60, y: 60, origin })
    .press()
    .move({ x: 160, y: 110, origin, duration: 200 })
    .move({ x: 260, y: 160, origin, duration: 200 })
    .release()
    .perform();
  await waitFor(() => k.script(`return !!document.querySelector('.report-sheet img.report-thumb')`), 'the screenshot thumbnail');
}

const sheetState = (k) =>
  k.script(`const s = document.querySelector('.report-sheet');
    if (!s) return 'gone';
    if ([...s.querySelectorAll('h3')].some((h) => h.textContent === 'Report sent')) return 'sent';
    const alert = s.querySelector('.report-failed:not([data-seen])');
    return alert ? alert.textContent : 'form';`);

async function sendAndWait(k, expected, timeout = 30000) {
  // A failure line left from an earlier try is not this try's answer.
  await k.script(`document.querySelector('.report-failed')?.setAttribute('data-seen', ''); return 1;`);
  assert.ok(await clickText(k, '.report-sheet button', 'Send report'), 'the "Send report" button');
  let s;
  try {
    s = await waitFor(async () => {
      const now = await sheetState(k);
      return now !== 'form' && now;
    }, 'the report to end', { timeout });
  } catch (e) {
    const foot = await k
      .script(`const s = document.querySelector('.report-sheet');
        return s && [s.innerText, s.querySelector('textarea')?.value, s.querySelector('input[type=email]')?.value,
          s.querySelector('form')?.checkValidity()].join(' | ');`)
      .catch(() => null);
    throw new Error(`${e.message}; the sheet shows: ${foot}\n${k.logs()}`);
  }
  assert.equal(s, expected);
}

async function closeSheet(k) {
  await clickText(k, '.report-sheet button', 'Done');
  await k.script(`document.querySelector('.report-sheet button[aria-label=Close]')?.click(); return 1;`);
  await waitFor(async () => (await sheetState(k)) === 'gone', 'the sheet to close');
}

async function reload(k) {
  await k.script('window.__beforeReload = true; location.reload(); return 1;');
  await waitFor(() => k.script('return !window.__beforeReload').catch(() => false), 'the page to reload');
  await k.waitForPage();
}

const messages = (log) => log.filter((r) => r.method === 'POST' && r.path === '/api/conversations/v1/widget/message');
const uploads = (log) => log.filter((r) => r.method === 'POST' && r.path === '/api/report-image');

// Ends a run and keeps its profile for the next start.
async function endKeeping(k) {
  await k.close({ keepHome: true });
}

describe('a broken document and window errors', T, () => {
  let standIn;
  let k;
  let home;
  let id;
  before(async () => {
    standIn = await startStandIn();
    home = annabelHome();
    const folder = path.join(home.home, 'Secret Plans');
    fs.mkdirSync(folder);
    const pdf = path.join(folder, 'tax return.pdf');
    fs.writeFileSync(pdf, 'not a pdf');
    k = await launch({ home, args: [pdf] });
    id = await waitFor(() => senderId(home), 'the usage id');
  }, H);
  after(async () => {
    await k?.close();
    await standIn?.stop();
  });

  test('the broken PDF is reported by kind and error class, without its path', async () => {
    const failed = await waitFor(() => events(standIn.log, 'viewer_failed', id)[0], 'a "viewer_failed"', { timeout: 30000 });
    assert.equal(failed.json.properties.error, 'invalid_file');
    assert.equal(failed.json.properties.viewer, 'pdf');
    const [opened] = events(standIn.log, 'document_opened', id);
    assert.ok(opened, 'a "document_opened"');
    assert.deepEqual(
      { ext: opened.json.properties.ext, size: opened.json.properties.size, viewer: opened.json.properties.viewer },
      { ext: 'pdf', size: '<1MB', viewer: 'pdf' },
    );
    const fingerprints = events(standIn.log, '$exception', id).map((r) => r.json.properties.$exception_fingerprint);
    assert.ok(fingerprints.includes('viewer:pdf:invalid_file'), `fingerprints: ${fingerprints}`);
    assertNothingPrivate(standIn);
  });

  test('"Report this problem" sends the failure rows, without the path', async () => {
    assert.ok(await clickText(k, 'button.viewer-report', 'Report this problem'));
    await waitFor(() => k.script(`return document.querySelector('.report-sheet textarea')?.value`), 'the report sheet');
    assert.equal(await k.script(`return document.querySelector('.report-sheet textarea').value`), "A document didn't open.\n\n");
    await fill(k, "A document didn't open.\n\nIt broke", 'tester@example.org');
    await sendAndWait(k, 'sent');
    const [sent] = messages(standIn.log);
    assert.match(sent.json.message, /^\[Bug report\]\n\nA document didn't open\.\n\nIt broke\n\n---\nViewer: pdf \(\.pdf\)\nError: \S/);
    assertNothingPrivate(standIn);
    await closeSheet(k);
  });

  test('an uncaught error and a late rejection each send one scrubbed "$exception"', async () => {
    // Thrown inside map, so the stack has a frame the parser can name (scripts
    // run by the driver have no file name).
    const throwScript = `const home = arguments[0];
      setTimeout(() => [home].map((h) => { throw new Error("Could not open " + h + "/Secret/tax-return.pdf"); }));
      return 1;`;
    await k.script(throwScript, home.home);
    await k.script('setTimeout(() => Promise.reject(new Error("late rejection"))); return 1;');
    const found = await waitFor(() => {
      const w = windowErrors(standIn.log, id);
      return w.length >= 2 && w;
    }, 'two window errors at the stand-in');
    const bySource = Object.fromEntries(found.map((r) => [r.json.properties.source, r.json.properties]));
    assert.deepEqual(Object.keys(bySource).sort(), ['window_error', 'window_unhandledrejection']);
    for (const p of Object.values(bySource)) assert.equal(p.$exception_level, 'error');
    assert.equal(bySource.window_error.$exception_list[0].value, 'Could not open <path>');
    assert.deepEqual(bySource.window_error.$exception_list[0].stacktrace.frames, [
      { filename: '[native code]', function: 'map', in_app: false, platform: 'web:javascript' },
    ]);
    assert.equal(bySource.window_unhandledrejection.$exception_list[0].value, 'late rejection');
    assertNothingPrivate(standIn);

    // The same error again is a repeat; twelve new ones meet the cap of ten a run.
    await k.script(throwScript, home.home);
    await sleep(1500);
    assert.equal(windowErrors(standIn.log, id).length, 2, 'a repeated error was sent again');
    await k.script(`for (let i = 0; i < 12; i++) setTimeout(() => { throw new Error("distinct " + i); }); return 1;`);
    await waitFor(() => windowErrors(standIn.log, id).length >= 10, 'ten window errors');
    await sleep(2000);
    assert.equal(windowErrors(standIn.log, id).length, 10);
  });

  test('every capture body holds exactly api_key, distinct_id, event and properties', () => {
    const sent = standIn.log.filter((r) => r.path === '/capture/' && r.json?.distinct_id === id);
    assert.deepEqual([...new Set(sent.map((r) => r.json.event))].sort(), ['$exception', 'app_opened', 'document_opened', 'viewer_failed']);
    for (const r of sent) assert.deepEqual(Object.keys(r.json).sort(), ['api_key', 'distinct_id', 'event', 'properties'], r.body);
  });
});

describe('issue reports through the support chat', T, () => {
  let standIn;
  let k;
  let opened;
  before(async () => {
    standIn = await startStandIn();
    const home = annabelHome();
    opened = installCapture(home);
    k = await launch({ home });
  }, H);
  after(async () => {
    await k?.close();
    await standIn?.stop();
  });

  test('a report from the settings menu sends the exact message', async () => {
    await openSheet(k);
    await fill(k, 'It crashed', 'Tester@Example.org');
    await sendAndWait(k, 'sent');
    const [sent] = messages(standIn.log);
    assert.equal(sent.json.message, '[Bug report]\n\nIt crashed\n\n---\nApp: Kelvara 0.2.1\nSystem: Linux, x86_64\nOpen document: None');
    assert.equal(sent.json.traits.email, 'tester@example.org');
    assert.equal(sent.headers['x-conversations-token'], 'conv-test');
    assert.ok(standIn.log.some((r) => r.method === 'OPTIONS' && r.path === sent.path), 'the preflight');
    assert.ok(standIn.log.some((r) => r.method === 'GET' && r.path === '/array/kelvara-test-key/config'), 'the remote config');
    assert.equal(uploads(standIn.log).length, 0);
    await closeSheet(k);
  });

  test('a picked area is uploaded as a PNG and linked from the message', async () => {
    const before = standIn.log.length;
    await openSheet(k);
    await fill(k, 'With a picture', 'tester@example.org');
    await pickArea(k);
    await sendAndWait(k, 'sent');
    const later = standIn.log.slice(before);
    const [upload, ...more] = uploads(later);
    assert.ok(upload, 'an upload');
    assert.equal(more.length, 0);
    assert.deepEqual([...upload.raw.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    assert.ok(upload.raw.length <= 3145728, `${upload.raw.length} bytes`);
    const [sent] = messages(later);
    assert.match(sent.json.message, new RegExp(`\\n\\nScreenshot: ${SITE}/shots/[0-9a-f]{64}\\.png\\n\\n`));
    await closeSheet(k);
  });

  test('with the chat disabled nothing is uploaded, and a retry uploads once', async () => {
    standIn.setMode({ remote_config: 'disabled' });
    await reload(k);
    let before = standIn.log.length;
    await openSheet(k);
    await fill(k, 'No chat today', 'tester@example.org');
    await pickArea(k);
    await sendAndWait(k, 'The report did not send. Email it instead');
    assert.equal(uploads(standIn.log.slice(before)).length, 0, 'uploads without a chat');
    assert.equal(messages(standIn.log.slice(before)).length, 0);
    assert.ok(await clickText(k, '.report-failed a', 'Email it instead'));
    const body = 'No chat today\n\n---\nApp: Kelvara 0.2.1\nSystem: Linux, x86_64\nOpen document: None';
    const mail = `mailto:support@example.invalid?subject=${encodeURIComponent('Kelvara [Bug report]')}&body=${encodeURIComponent(body)}`;
    await waitFor(() => readLines(opened).includes(mail), 'the mail message', { timeout: 10000 })
      .catch((e) => assert.fail(`${e.message}: ${readLines(opened)}`));

    standIn.setMode({ remote_config: null, message: '500' });
    await reload(k);
    before = standIn.log.length;
    await openSheet(k);
    await fill(k, 'Second try', 'tester@example.org');
    await pickArea(k);
    await sendAndWait(k, 'The report did not send. Email it instead');
    standIn.setMode({ message: null });
    await sendAndWait(k, 'sent');
    const later = standIn.log.slice(before);
    assert.equal(uploads(later).length, 1, 'uploads over a failure and a retry');
    const sent = messages(later).at(-1);
    assert.ok(sent.json.message.includes('Second try'));
    assert.match(sent.json.message, /Screenshot: http:\/\/127\.0\.0\.1:18431\/shots\/[0-9a-f]{64}\.png/);
    assertNothingPrivate(standIn);
  });
});

describe('a crash of the shell', T, () => {
  let standIn;
  let home;
  let k;
  let id;
  const crashFile = () => path.join(home.data, 'com.dornwick.kelvara', 'crash.json');
  const fromUs = (from) => standIn.log.slice(from).filter((r) => r.json?.distinct_id === id);
  // Sends `signal` to the program and answers its exit status (the status of
  // an earlier run on this profile is removed first).
  const killWith = (signal) => {
    fs.rmSync(path.join(home.run, 'status'), { force: true });
    process.kill(k.pid, signal);
    return k.waitForExit();
  };
  before(async () => {
    standIn = await startStandIn({ withSite: false });
    home = annabelHome();
  });
  after(async () => {
    await k?.close();
    await standIn?.stop();
  });

  test('SIGSEGV ends the program with 139 and leaves crash.json', async () => {
    k = await launch({ home });
    id = await waitFor(() => senderId(home), 'the usage id');
    await waitFor(() => events(standIn.log, 'app_opened', id).length > 0, 'the start\'s "app_opened"');
    assert.equal(await killWith('SIGSEGV'), 139, k.logs());
    const saved = JSON.parse(fs.readFileSync(crashFile(), 'utf8'));
    assert.equal(saved.message, 'fatal signal SIGSEGV');
    assert.equal(saved.thread, 'main');
    await endKeeping(k);
    k = null;
  });

  test('the next start reports it once and removes the file; the start after sends nothing', async () => {
    let from = standIn.log.length;
    k = await launch({ home });
    const [report] = await waitFor(() => {
      const found = events(standIn.log.slice(from), '$exception', id);
      return found.length > 0 && found;
    }, 'the crash report');
    const p = report.json.properties;
    assert.deepEqual([p.$exception_level, p.source, p.crashed_version], ['fatal', 'native_crash', '0.2.1']);
    assert.equal(fs.existsSync(crashFile()), false, 'crash.json after the report');
    await sleep(1500);
    assert.deepEqual(fromUs(from).map((r) => r.json.event), ['$exception']);
    assertNothingPrivate(standIn);
    await endKeeping(k);

    from = standIn.log.length;
    k = await launch({ home });
    await sleep(3000);
    assert.deepEqual(fromUs(from).map((r) => r.json.event), [], 'events of the third start');
  });

  test('with statistics off a crash is dropped at the next start and nothing is sent', async () => {
    assert.equal((await k.invoke('set_telemetry', { on: false })).ok, true);
    await sleep(1000); // the farewell event, if any, lands before the count
    const from = standIn.log.length;
    assert.equal(await killWith('SIGABRT'), 134, k.logs());
    assert.ok(fs.existsSync(crashFile()), 'crash.json after SIGABRT');
    await endKeeping(k);
    k = await launch({ home });
    await waitFor(() => !fs.existsSync(crashFile()), 'crash.json to go');
    await sleep(1500);
    const crashes = events(standIn.log.slice(from), '$exception').filter((r) => r.json.properties.source === 'native_crash');
    assert.deepEqual([...crashes, ...fromUs(from)], []);
  });
});

describe('a normal quit is no crash', T, () => {
  let standIn;
  let home;
  let k;
  const crashFile = () => path.join(home.data, 'com.dornwick.kelvara', 'crash.json');
  const three = (tag) =>
    ['one', 'two', 'three'].map((n) => writeText(home.files, `${tag}-${n}.txt`, `${tag} document ${n}\n`));
  // Opens the documents, waits for their posts to reach the stand-in, and quits.
  async function openAndQuit(files, ctx) {
    k = await launch({ home, args: files });
    const tag = path.basename(files[0]).split('-')[0];
    await waitForPane(k, (t) => t.includes(`${tag} document one`), 'the first document');
    await waitFor(() => events(fromPid(standIn.log, k.pid), 'document_opened').length === 3, 'three "document_opened" posts');
    fs.rmSync(path.join(home.run, 'status'), { force: true });
    const start = Date.now();
    await k.fire('quit_app');
    const status = await k.waitForExit();
    ctx.diagnostic(`quit took ${Date.now() - start} ms`);
    await endKeeping(k);
    k = null;
    return status;
  }
  before(async () => {
    standIn = await startStandIn({ withSite: false });
    home = annabelHome();
  });
  after(async () => {
    await k?.close();
    await standIn?.stop();
    if (home) removeProfile(home.root);
  });

  test('three documents, then quit: status 0 and no crash.json', async (t) => {
    assert.equal(await openAndQuit(three('plain'), t), 0);
    assert.equal(fs.existsSync(crashFile()), false, 'crash.json after a normal quit');
  });

  test('the same with every post stalled at the stand-in', async (t) => {
    standIn.setMode({ capture: 'stall' });
    assert.equal(await openAndQuit(three('stalled'), t), 0);
    assert.equal(fs.existsSync(crashFile()), false, 'crash.json after a quit with posts in flight');
    standIn.setMode({ capture: null });
    const from = standIn.log.length;
    k = await launch({ home });
    await sleep(2000);
    const crashes = fromPid(standIn.log, k.pid, from).filter((r) => r.json?.event === '$exception');
    assert.deepEqual(crashes, [], 'crash reports at the next start');
  });
});
