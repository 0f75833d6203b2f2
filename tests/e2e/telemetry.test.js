// Usage statistics against a loopback stand-in for the analytics service: the
// state file, the notice and the Help switch, what opened documents send, and
// silence once off, with the state file unwritable, or the service unreachable.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { launch, newHome, removeProfile, sleep, waitFor } from './lib/harness.js';
import { installCapture, readLines, writeText } from './lib/fixtures.js';
import { openInDialog, waitForPane } from './lib/page.js';
import { SITE, events, fromPid, senderId, startStandIn } from './fixtures/stand_in.js';

// A first start: no data folder of the program exists yet (the default-apps offer is not pre-set).
const FIRST_RUN = { offerDefaults: true };

const T = { timeout: 120000 };
const H = { timeout: 90000 };

const notice = (k) =>
  k.script(`const b = document.querySelector('div.banner[role=status]');
    return b ? b.textContent : null;`);

const telemetryFile = (home) => path.join(home.data, 'com.dornwick.kelvara', 'telemetry.json');
const record = (home) => JSON.parse(fs.readFileSync(telemetryFile(home), 'utf8'));
const today = () => Math.floor(Date.now() / 86400000);
const captures = (log, id) => log.filter((r) => r.path === '/capture/' && r.json?.distinct_id === id);

// The notice's text and its buttons, or null without it.
const noticeParts = (k) =>
  k.script(`const b = document.querySelector('div.banner[role=status]');
    return b && { text: b.querySelector('.banner-text').textContent,
      buttons: [...b.querySelectorAll('button')].map((e) => e.textContent) };`);

// Quits through the shell command and keeps the profile for the next start;
// answers the exit status.
async function quitKeeping(k) {
  fs.rmSync(path.join(k.home.run, 'status'), { force: true });
  await k.fire('quit_app');
  const status = await k.waitForExit();
  await k.close({ keepHome: true });
  return status;
}

// The settings menu's Help popover, once its Privacy switch is drawn (that is,
// once the frame has the usage-statistics status).
async function openHelp(k) {
  await waitFor(() => k.script(`const b = document.querySelector('.sidebar-footer button.footer-block');
    if (!b) return false; b.click(); return true;`), 'the settings row');
  await waitFor(() => k.script(`const row = [...document.querySelectorAll('.footer-menu button.row')]
      .find((b) => b.textContent === 'Help');
    if (!row) return false; row.click(); return true;`), 'the menu row "Help"');
  await waitFor(() => k.script(`return !!document.querySelector('.popover.help input[role=switch]')`), 'the Help switch');
}
const helpOpen = (k) => k.script(`return !!document.querySelector('.popover.help')`);

// The capture log also takes http addresses (the test site is plain http).
function installUrlLogger(home) {
  const log = installCapture(home);
  const entry = path.join(home.env.XDG_DATA_HOME, 'applications', 'capture.desktop');
  fs.writeFileSync(entry, fs.readFileSync(entry, 'utf8').replace('MimeType=', 'MimeType=x-scheme-handler/http;'));
  fs.appendFileSync(path.join(home.env.XDG_CONFIG_HOME, 'mimeapps.list'), 'x-scheme-handler/http=capture.desktop\n');
  return log;
}

describe('usage statistics on a fresh start', T, () => {
  let standIn;
  let k;
  let home;
  let first;
  let second;
  let id;
  before(async () => {
    standIn = await startStandIn({ withSite: false });
    home = newHome(undefined, FIRST_RUN);
    const folder = path.join(home.files, 'Private Budget Folder');
    first = writeText(folder, 'salary-review 2026.txt', 'first document text\n');
    second = writeText(folder, 'second-secret.txt', 'second document text\n');
    k = await launch({ home, args: [first] });
    id = await waitFor(() => senderId(home), 'the usage id');
  }, H);
  after(async () => {
    await k?.close();
    await standIn?.stop();
  });

  test('the notice tells a new user that anonymous stats are sent', async () => {
    const text = await waitFor(() => notice(k), 'the usage-statistics notice');
    assert.match(text, /Kelvara sends anonymous usage stats/);
    assert.match(text, /Turn off/);
  });

  test('opening a document sends one "document_opened" without its path', async () => {
    await waitForPane(k, (t) => t.includes('first document text'), 'the first document');
    const [sent] = await waitFor(() => {
      const found = events(standIn.log, 'document_opened', id);
      return found.length > 0 && found;
    }, 'a "document_opened" at the stand-in');
    // The start's own event may land later than the document's on a busy machine.
    await waitFor(() => events(standIn.log, 'app_opened', id).length > 0, 'the start\'s "app_opened"', { timeout: 20000 });
    await sleep(1500);
    assert.equal(events(standIn.log, 'document_opened', id).length, 1, 'exactly one "document_opened"');
    assert.equal(events(standIn.log, 'app_opened', id).length, 1, 'exactly one "app_opened"');
    assert.equal(sent.method, 'POST');
    assert.equal(sent.url, '/capture/');
    assert.equal(sent.json.api_key, 'kelvara-test-key');
    assert.equal(sent.json.properties.ext, 'txt');
    const lower = sent.body.toLowerCase();
    for (const part of ['salary', 'review', 'budget', 'private', 'second-secret', home.root.toLowerCase(), 'file://']) {
      assert.ok(!lower.includes(part), `"${part}" in ${sent.body}`);
    }
    for (const r of standIn.log) assert.ok(!r.body.includes(home.root), `the home folder in ${r.body}`);
  });

  test('after "Turn off" in the notice, another document sends nothing', async () => {
    await k.script(`[...document.querySelectorAll('div.banner[role=status] button')]
      .find((b) => b.textContent === 'Turn off').click()`);
    await waitFor(async () => (await notice(k)) === null, 'the notice to go');
    const status = await k.invoke('telemetry_start', { existing: false });
    assert.equal(status.ok, true);
    assert.equal(status.value.on, false);
    assert.equal(status.value.notice_seen, true);
    await sleep(1000); // a farewell post, if any, lands before the count is taken
    const before = standIn.log.length;
    await openInDialog(k, second);
    await waitForPane(k, (t) => t.includes('second document text'), 'the second document');
    await sleep(2000);
    // Other test-profile programs on this machine may post here too.
    const later = standIn.log.slice(before).filter((r) => r.json?.distinct_id === undefined || r.json.distinct_id === id);
    assert.deepEqual(later.map((r) => r.json?.event ?? r.body), [], 'requests after switching off');
    assert.equal(events(standIn.log, 'document_opened', id).length, 1);
  });
});

describe('a first run, the notice answered, a same-day restart, then the Help switch', T, () => {
  let standIn;
  let k;
  let home;
  let big;
  let id;
  let day;
  let urls;
  before(async () => {
    standIn = await startStandIn({ withSite: false });
    home = newHome(undefined, FIRST_RUN);
    urls = installUrlLogger(home);
    big = writeText(home.files, 'big.txt', 'a'.repeat(1000000));
    day = today();
    k = await launch({ home, args: [big] });
    id = await waitFor(() => senderId(home), 'the usage id');
  }, H);
  after(async () => {
    await k?.close();
    await standIn?.stop();
  });

  test('telemetry.json is the first-run record, mode 0600, under a new 36-character id', async () => {
    await waitFor(() => events(standIn.log, 'app_opened', id).length > 0, 'the start\'s "app_opened"');
    assert.match(id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    const text = fs.readFileSync(telemetryFile(home), 'utf8');
    const days = [...new Set([day, today()])];
    assert.ok(days.some((d) => text === `{\n  "id": "${id}",\n  "on": true,\n  "notice_seen": false,\n  "existing": false,\n  "opened_on": ${d}\n}`), text);
    assert.equal(fs.statSync(telemetryFile(home)).mode & 0o777, 0o600);
    await sleep(1500);
    const opened = events(standIn.log, 'app_opened', id);
    assert.equal(opened.length, 1, 'one "app_opened"');
    // The requests of this run are told apart by their sender's process.
    assert.equal(opened[0].pid, k.pid);
    assert.deepEqual(await waitFor(() => noticeParts(k), 'the notice'), {
      text: 'Kelvara sends anonymous usage stats, never your files or their names. What is sent',
      buttons: ['Turn off', 'OK'],
    });
  });

  test('a 1,000,000-byte text is one "document_opened" of 1-10MB; opening it again adds nothing', async () => {
    await waitForPane(k, (t) => t.startsWith('aaaa'), 'the big text');
    const [sent] = await waitFor(() => {
      const found = events(standIn.log, 'document_opened', id);
      return found.length > 0 && found;
    }, 'a "document_opened"');
    assert.deepEqual(Object.keys(sent.json.properties).sort(), ['app_version', 'arch', 'ext', 'os', 'size', 'viewer']);
    const { ext, size, viewer } = sent.json.properties;
    assert.deepEqual({ ext, size, viewer }, { ext: 'txt', size: '1-10MB', viewer: 'text' });
    await openInDialog(k, big);
    await sleep(2000);
    assert.equal(events(standIn.log, 'document_opened', id).length, 1);
  });

  test('"OK" hides the notice, and after a same-day restart it stays hidden with no new "app_opened"', async () => {
    await k.driver.findElement(By.xpath('//div[@role="status"]//button[normalize-space()="OK"]')).click();
    await waitFor(async () => (await noticeParts(k)) === null, 'the notice to go');
    assert.equal(record(home).notice_seen, true);
    assert.equal(await quitKeeping(k), 0);
    k = await launch({ home });
    await openHelp(k);
    assert.equal(await noticeParts(k), null, 'the notice after the restart');
    await sleep(1500);
    assert.equal(events(standIn.log, 'app_opened', id).length, 1, '"app_opened" events');
  });

  test('"What is sent" in Help goes to the opener and the popover stays open', async () => {
    await k.driver.findElement(By.css('.popover.help a[href$="/privacy/"]')).click();
    const privacy = `${SITE}/privacy/`;
    await waitFor(() => readLines(urls).includes(privacy), 'the privacy page at the opener')
      .catch((e) => assert.fail(`${e.message}: ${readLines(urls)}`));
    await sleep(500);
    assert.equal(await helpOpen(k), true, 'the Help popover');
    assert.deepEqual(readLines(urls), [privacy]);
  });

  test('the Help switch off sends one "deletion_requested" under the old id and clears the id', async () => {
    assert.equal(await k.script(`return document.querySelector('.popover.help input[role=switch]').checked`), true);
    await k.driver.findElement(By.css('.popover.help input[role=switch]')).click();
    await waitFor(() => events(standIn.log, 'deletion_requested', id).length > 0, 'a "deletion_requested"');
    await waitFor(() => k.script(`return document.querySelector('.popover.help input[role=switch]').checked === false`), 'the switch to show off');
    await sleep(1500);
    assert.equal(events(standIn.log, 'deletion_requested', id).length, 1);
    const saved = record(home);
    assert.deepEqual([saved.id, saved.on, saved.opened_on], [null, false, null]);
  });

  test('every capture body holds exactly api_key, distinct_id, event and properties', () => {
    const sent = captures(standIn.log, id);
    assert.deepEqual([...new Set(sent.map((r) => r.json.event))].sort(), ['app_opened', 'deletion_requested', 'document_opened']);
    for (const r of sent) {
      assert.deepEqual(Object.keys(r.json).sort(), ['api_key', 'distinct_id', 'event', 'properties'], r.body);
      assert.equal(typeof r.json.properties, 'object');
    }
  });
});

describe('a user who had the program before, then a folder in place of telemetry.json', T, () => {
  let standIn;
  let k;
  let home;
  let text;
  let broken;
  before(async () => {
    standIn = await startStandIn({ withSite: false });
    home = newHome(undefined, FIRST_RUN);
    text = writeText(home.files, 'notes.txt', 'some notes to read\n');
    broken = path.join(home.files, 'broken.pdf');
    fs.writeFileSync(broken, 'not a pdf');
    k = await launch({ home });
    const id = await waitFor(() => senderId(home), 'the usage id');
    const [opened] = await waitFor(() => {
      const found = events(standIn.log, 'app_opened', id);
      return found.length > 0 && found;
    }, 'the first start\'s "app_opened"');
    // Requests are told apart by the sender's process; without an id that is all there is.
    assert.equal(opened.pid, k.pid);
    assert.equal(await k.storeSetting('preview.contactEmail', '"a@example.org"'), true);
    assert.equal(await quitKeeping(k), 0);
    fs.rmSync(telemetryFile(home));
    k = await launch({ home });
  }, H);
  after(async () => {
    await k?.close();
    await standIn?.stop();
  });

  const asks = {
    text: 'Help improve Kelvara by sending anonymous usage stats? They never include your files or their names. What is sent',
    buttons: ['Not now', 'Turn on'],
  };

  test('the restart asks, the file says off and existing, and nothing is sent', async () => {
    assert.deepEqual(await waitFor(() => noticeParts(k), 'the notice'), asks);
    assert.deepEqual(record(home), { id: null, on: false, notice_seen: false, existing: true, opened_on: null });
    await sleep(2000);
    assert.deepEqual(fromPid(standIn.log, k.pid).map((r) => `${r.method} ${r.path} ${r.body}`), []);
  });

  test('with telemetry.json unwritable, two documents (one broken) and a window error send nothing', async () => {
    assert.equal(await quitKeeping(k), 0);
    fs.rmSync(telemetryFile(home));
    fs.mkdirSync(telemetryFile(home));
    k = await launch({ home, args: [broken, text] });
    assert.deepEqual(await waitFor(() => noticeParts(k), 'the notice'), asks);
    await waitFor(() => k.script(`return !!document.querySelector('button.viewer-report')`), 'the broken document\'s message', { timeout: 30000 });
    await k.script(`[...document.querySelectorAll('.sidebar-files .row')].find((r) => r.title === arguments[0]).click()`, text);
    await waitForPane(k, (t) => t.includes('some notes to read'), 'the text document');
    await k.script('setTimeout(() => { throw new Error("an error while off"); }); return 1;');
    await sleep(2000);
    assert.deepEqual(fromPid(standIn.log, k.pid).map((r) => `${r.method} ${r.path} ${r.body}`), []);
    assert.ok(fs.statSync(telemetryFile(home)).isDirectory());
  });
});

// Makes a folder refuse new entries and renames: by its mode, or for root
// (whom modes do not stop) by the immutable flag. Answers the undo, or null
// when the folder stays writable.
function freezeFolder(dir) {
  let undo = null;
  if (process.getuid() === 0) {
    try {
      execFileSync('chattr', ['+i', dir], { stdio: 'ignore' });
      undo = () => execFileSync('chattr', ['-i', dir], { stdio: 'ignore' });
    } catch {
      return null;
    }
  } else {
    fs.chmodSync(dir, 0o500);
    undo = () => fs.chmodSync(dir, 0o700);
  }
  try {
    fs.writeFileSync(path.join(dir, 'probe'), '');
    fs.rmSync(path.join(dir, 'probe'));
    undo();
    return null;
  } catch {
    return undo;
  }
}

describe('switched off while telemetry.json cannot be written, then started again', T, () => {
  let standIn;
  let k;
  let home;
  let doc;
  let thaw = null;
  let id;
  before(async () => {
    standIn = await startStandIn({ withSite: false });
    home = newHome(undefined, FIRST_RUN);
    doc = writeText(home.files, 'after-restart.txt', 'read after the restart\n');
    k = await launch({ home });
    id = await waitFor(() => senderId(home), 'the usage id');
    await waitFor(() => events(standIn.log, 'app_opened', id).length > 0, 'the first "app_opened"');
    assert.equal(await quitKeeping(k), 0);
    k = null;
    // A day old, so that any start that still counts as on sends "app_opened".
    fs.writeFileSync(telemetryFile(home), JSON.stringify({ ...record(home), opened_on: today() - 1 }, null, 2));
    thaw = freezeFolder(path.dirname(telemetryFile(home)));
  }, H);
  after(async () => {
    thaw?.();
    if (k) await k.close();
    else removeProfile(home.root);
    await standIn?.stop();
  });

  test('"off" in Help holds after a restart: nothing is sent and the answer is off', async (t) => {
    if (!thaw) return t.skip('this machine cannot make the data folder unwritable');
    const before = fs.readFileSync(telemetryFile(home), 'utf8');
    k = await launch({ home });
    await openHelp(k);
    await k.driver.findElement(By.css('.popover.help input[role=switch]')).click();
    await waitFor(() => k.script(`return document.querySelector('.popover.help input[role=switch]').checked === false`), 'the switch to show off');
    assert.equal(fs.readFileSync(telemetryFile(home), 'utf8'), before, 'telemetry.json was written');
    assert.equal(await quitKeeping(k), 0);

    k = await launch({ home, args: [doc] });
    await waitForPane(k, (text) => text.includes('read after the restart'), 'the document');
    const status = await k.invoke('telemetry_start', { existing: false });
    assert.deepEqual(status.value, { available: true, on: false, notice_seen: true, existing: false });
    await openHelp(k);
    assert.equal(await k.script(`return document.querySelector('.popover.help input[role=switch]').checked`), false);
    assert.equal(await noticeParts(k), null, 'the notice');
    await sleep(2000);
    assert.deepEqual(fromPid(standIn.log, k.pid).map((r) => `${r.method} ${r.path} ${r.body}`), []);
  });
});

describe('with the analytics service unreachable', T, () => {
  let k;
  let home;
  let first;
  let second;
  before(async () => {
    home = newHome(undefined, FIRST_RUN);
    first = writeText(home.files, 'first.txt', 'first while offline\n');
    second = writeText(home.files, 'second.txt', 'second while offline\n');
    k = await launch({ home, args: [first] });
  }, H);
  after(() => k?.close());

  test('documents open, quitting ends with status 0, and nothing about the posts is printed', async (t) => {
    await waitForPane(k, (text) => text.includes('first while offline'), 'the first document');
    await openInDialog(k, second);
    await waitForPane(k, (text) => text.includes('second while offline'), 'the second document');
    assert.ok(await waitFor(() => senderId(home), 'the usage id'), 'events were captured');
    const start = Date.now();
    assert.equal(await quitKeeping(k), 0);
    t.diagnostic(`quit took ${Date.now() - start} ms`);
    k = null;
    const printed = fs.readFileSync(path.join(home.run, 'program.log'), 'utf8');
    assert.doesNotMatch(printed, /curl|capture|analytics|:18432|refused/i);
    removeProfile(home.root);
  });
});
