// Usage statistics against a loopback stand-in for the analytics service:
// the first-start notice, what an opened document sends, and silence once off.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, newHome, sleep, waitFor } from './lib/harness.js';
import { writeText } from './lib/fixtures.js';
import { openInDialog, waitForPane } from './lib/page.js';
import { events, senderId, startStandIn } from './fixtures/stand_in.js';

const T = { timeout: 120000 };
const H = { timeout: 90000 };

const notice = (k) =>
  k.script(`const b = document.querySelector('div.banner[role=status]');
    return b ? b.textContent : null;`);

describe('usage statistics on a fresh start', T, () => {
  let standIn;
  let k;
  let home;
  let first;
  let second;
  let id;
  before(async () => {
    standIn = await startStandIn({ withSite: false });
    home = newHome();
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
