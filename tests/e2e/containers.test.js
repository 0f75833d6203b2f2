// Archives and e-mails made by real tools: members and attachments open as
// documents of their own, and nothing in a message reaches the web until
// the user asks for its pictures.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { launch, newHome, sleep, waitFor, webProcessRss } from './lib/harness.js';
import { installCapture, readLines, startBeacon } from './lib/fixtures.js';
import { dropOnPage, showDocument, statusText } from './lib/page.js';
import { geometry, visibleWindows, xdotool } from './lib/x11.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const T = { timeout: 600000 };
const H = { timeout: 120000 };
// Long enough for a picture to be asked for, had it not been held.
const QUIET = 3000;
const MAIL_PORTS = 5;
const HOLD_FORMS = 17;

describe('archives and e-mails', T, () => {
  let k;
  let capture;
  const beacons = [];
  const files = {};
  before(async () => {
    const home = newHome();
    capture = installCapture(home);
    for (let i = 0; i < MAIL_PORTS + HOLD_FORMS; i++) beacons.push(await startBeacon());
    const dir = home.files;
    const pdf = path.join(home.run, 'report.pdf');
    execFileSync('/usr/bin/python3', [path.join(here, 'fixtures', 'make_pdf.py'), pdf, 'https://example.invalid/']);
    execFileSync('/usr/bin/python3', [
      path.join(here, '..', 'fixtures', 'containers', 'make.py'),
      dir,
      '--beacons',
      beacons.map((b) => b.port).join(','),
      '--pdf',
      pdf,
    ]);
    fs.copyFileSync(path.join(dir, 'root.tgz'), path.join(dir, 'notes.tar.gz'));
    for (const name of ['utf.zip', 'notes.tar.gz', 'mail.eml', 'hold.eml', 'hostile.eml', 'text-only.eml', 'bighead.eml']) {
      files[name] = path.join(dir, name);
    }
    files.parts = path.join(home.runtime, 'kelvara-parts');
    const args = Object.values(files).filter((f) => f !== files.parts);
    k = await launch({ home, args });
    // The open flow shows the first of them once all are in; only then may a test pick one.
    await waitFor(
      async () =>
        (await k.script("return document.querySelectorAll('.doc-row .row').length")) === args.length &&
        (await k.script("return document.querySelector('.headerbar-title .title')?.title")) === args[0],
      'every document to be listed',
    );
  }, H);
  after(async () => {
    await k?.close();
    for (const b of beacons) b.close();
  });

  const hits = (from, count) => beacons.slice(from, from + count).map((b) => b.hits.length);
  const title = () => k.script("return document.querySelector('.headerbar-title .title')?.title ?? ''");
  const rows = () =>
    k.script(`return [...document.querySelectorAll('.pane.active .doc-shown .archive-name')].map((b) => b.textContent)`);
  const clickRow = (name) =>
    waitFor(
      () =>
        k.script(
          `const b = [...document.querySelectorAll('.pane.active .doc-shown .archive-name')].find((b) => b.textContent === arguments[0]);
          if (b && !b.disabled) b.click();
          return !!b;`,
          name,
        ),
      `the row ${name}`,
    );
  const inMail = (body, ...args) =>
    k.script(
      // Once its pictures are asked for, a message's body is in a frame of its own.
      `const host = document.querySelector('.pane.active .doc-shown .mail-host');
      const frame = host?.querySelector('iframe.mail-frame');
      const root = frame ? frame.contentDocument : host?.shadowRoot;
      const offset = frame ? frame.getBoundingClientRect() : { left: 0, top: 0 };
      if (!root) return null;
      ${body}`,
      ...args,
    );
  // The middle of an element inside the message, in window coordinates.
  const spot = (selector) =>
    inMail(`const r = root.querySelector(arguments[0]).getBoundingClientRect();
      return { x: Math.round(offset.left + r.left + Math.min(r.width / 2, 10)), y: Math.round(offset.top + r.top + r.height / 2) };`, selector);

  test('a zip from Debian\'s zip lists UTF-8 names and opens a member PDF', async () => {
    await showDocument(k, files['utf.zip']);
    await waitFor(async () => (await rows()).includes('café.txt'), 'the zip listing');
    assert.deepEqual(await rows(), ['dossier été', 'empty', 'x', 'café.txt', 'report.pdf']);
    assert.equal(await k.script("return document.querySelector('.pane.active .doc-shown .archive-date')"), null);

    await clickRow('report.pdf');
    await waitFor(async () => (await title()).endsWith('/report.pdf'), 'the member to open');
    const saved = await title();
    assert.ok(saved.startsWith(files.parts + '/'), saved);
    await waitFor(
      () => k.script("return !!document.querySelector('.pane.active .doc-shown .pdf-text span')?.textContent.includes('Pelican1')"),
      'the PDF member to render',
      { timeout: 30000 },
    );

    await showDocument(k, files['utf.zip']);
    await clickRow('café.txt');
    await waitFor(async () => (await title()).endsWith('/café.txt'), 'café.txt to open');
    const cafe = await title();
    assert.match(cafe, new RegExp(`^${files.parts}/${k.pid}-\\d+/café\\.txt$`));
    assert.equal((fs.statSync(cafe).mode & 0o777).toString(8), '600');
    assert.equal((fs.statSync(path.dirname(cafe)).mode & 0o777).toString(8), '700');
  });

  test('a .tar.gz lists folders in order and opens a Markdown member with its picture', async () => {
    await showDocument(k, files['notes.tar.gz']);
    await waitFor(async () => (await rows()).length > 0, 'the tar listing');
    assert.deepEqual(await rows(), ['9', '10', 'a'.repeat(40), 'notes.md']);
    assert.equal(
      await k.script("return document.querySelector('.pane.active .doc-shown .archive-kind').textContent"),
      'Compressed tar archive. Click a file to open it.',
    );
    assert.ok(await k.script("return !!document.querySelector('.pane.active .doc-shown th.archive-date')"), 'a Modified column');
    assert.match(await statusText(k), /4 files/);

    await clickRow('notes.md');
    await waitFor(async () => (await title()).endsWith('/notes.md'), 'the Markdown member to open');
    await waitFor(
      () => k.script("const img = document.querySelector('.pane.active .doc-shown .markdown-body img'); return !!img && img.naturalWidth > 0"),
      'its picture to load',
    );
  });

  test('an e-mail shows its head and own pictures, and holds the web back', async () => {
    await showDocument(k, files['mail.eml']);
    await waitFor(() => k.script("return !!document.querySelector('.pane.active .doc-shown .mail-remote')"), 'the banner', {
      timeout: 30000,
    });
    const head = await k.script(`const h = document.querySelector('.pane.active .doc-shown .mail-head');
      return { subject: h.querySelector('h2').textContent,
        rows: Object.fromEntries([...h.querySelectorAll('dl > div')].map((d) => [d.querySelector('dt').textContent, d.querySelector('dd').textContent])),
        buttons: [...h.querySelectorAll('.mail-attachment')].map((b) => b.textContent) };`);
    assert.equal(head.subject, 'Pictures');
    assert.equal(head.rows.From, 'Ann Example <ann@example.org>');
    assert.equal(head.rows.To, undefined);
    assert.equal(head.rows.Cc, 'bob@example.org, Carl <carl@example.org>, dave@example.org');
    assert.match(head.rows.Date, /Tuesday, January 2, 2024/);
    assert.deepEqual(head.buttons, ['application/pdf13 bytes', 'invite.ics80 bytes', 'message/rfc822133 bytes']);
    assert.match(await statusText(k), /3 attachments/);
    await waitFor(() => inMail("const img = root.querySelector('img[usemap]'); return !!img && img.naturalWidth > 0"), 'the inline picture');
    await sleep(QUIET);
    assert.deepEqual(hits(0, MAIL_PORTS), [0, 0, 0, 0, 0]);

    await k.script("[...document.querySelectorAll('.pane.active .doc-shown .mail-remote button')].find((b) => b.textContent === 'Show pictures').click()");
    await waitFor(async () => hits(0, 3).every((n) => n > 0) && hits(4, 1)[0] > 0, 'the held pictures to be asked for');
    assert.equal(await k.script("return document.querySelector('.pane.active .doc-shown .mail-remote')"), null);
    await sleep(1000);
    assert.equal(hits(3, 1)[0], 0, 'an http picture never loads');
  });

  test('links open outside only on a plain click, and the page stays', async () => {
    await showDocument(k, files['mail.eml']);
    await waitFor(() => inMail("return !!root.querySelector('#mailto')"), 'the message body', { timeout: 30000 });
    const before = readLines(capture).length;
    // An area has no box of its own: the picture it lies over has.
    const overArea = 'img[usemap]';
    // Real X clicks: the driver's middle click arrives as a left click.
    const [main] = visibleWindows(k.pid);
    const origin = geometry(main);
    const click = async (selector, button = 1) => {
      const at = await spot(selector);
      xdotool('mousemove', origin.x + at.x, origin.y + at.y, 'sleep', 0.1, 'click', button);
      await sleep(500);
    };
    await click('#mailto', 2);
    await click('#script');
    await click('#blank', 2);
    await click(overArea, 2);
    await sleep(1000);
    assert.deepEqual(readLines(capture).slice(before), []);

    await click('#mailto');
    await click(overArea);
    await click('#blank');
    await waitFor(() => readLines(capture).length >= before + 3, 'the links to reach the stand-in');
    await sleep(1000);
    assert.deepEqual(readLines(capture).slice(before), [
      'mailto:ann@example.org',
      'https://127.0.0.1:9/area',
      'https://127.0.0.1:9/blank',
    ]);
    assert.equal(await k.script('return location.origin'), 'kelvara://localhost');
    assert.equal((await k.driver.getAllWindowHandles()).length, 1);
    assert.ok(await inMail("return !!root.querySelector('#mailto')"));
  });

  test('attachments open as documents, bytes as they came', async () => {
    await showDocument(k, files['mail.eml']);
    const open = (label) =>
      k.script(
        "[...document.querySelectorAll('.pane.active .doc-shown .mail-attachment')].find((b) => b.textContent.startsWith(arguments[0])).click()",
        label,
      );
    await waitFor(() => k.script("return !!document.querySelector('.pane.active .doc-shown .mail-attachment')"), 'the attachments');
    await open('application/pdf');
    await waitFor(async () => (await title()).endsWith('/attachment.pdf'), 'the PDF attachment to open');
    assert.ok((await title()).startsWith(files.parts + '/'));

    await showDocument(k, files['mail.eml']);
    await waitFor(() => k.script("return !!document.querySelector('.pane.active .doc-shown .mail-attachment')"), 'the attachments');
    await open('invite.ics');
    await waitFor(async () => (await title()).endsWith('/invite.ics'), 'the calendar attachment to be saved');
    assert.match(fs.readFileSync(await title(), 'utf8'), /^BEGIN:VCALENDAR/);
  });

  test('every hidden form of a web reference is held until Show pictures', async () => {
    await showDocument(k, files['hold.eml']);
    await waitFor(() => k.script("return !!document.querySelector('.pane.active .doc-shown .mail-remote')"), 'the banner', {
      timeout: 30000,
    });
    await sleep(QUIET);
    assert.deepEqual(hits(MAIL_PORTS, HOLD_FORMS), Array(HOLD_FORMS).fill(0));
    assert.doesNotMatch(await inMail('return root.innerHTML'), /127\.0\.0\.1/);

    await k.script("document.querySelector('.pane.active .doc-shown .mail-remote button').click()");
    // Every form loads once the user asks for pictures.
    await waitFor(() => hits(MAIL_PORTS, HOLD_FORMS).every((n) => n > 0), 'the pictures to be asked for').catch((e) => {
      e.message += ` ${JSON.stringify(hits(MAIL_PORTS, HOLD_FORMS))}`;
      throw e;
    });
  });

  test("a message's styles stay inside its block, and its fonts are dropped", async () => {
    await showDocument(k, files['text-only.eml']);
    await waitFor(() => inMail("return root.querySelector('pre.mail-text')?.textContent"), 'the plain text');
    assert.equal(await inMail("return root.querySelector('pre.mail-text').textContent"), 'First line\n    indented line\n\nLast line\n');
    assert.equal(await k.script("return document.querySelector('.pane.active .doc-shown .mail-remote')"), null);
    const fonts = await k.script('return document.fonts.size');

    await showDocument(k, files['hostile.eml']);
    await waitFor(() => inMail("return !!root.querySelector('.x')"), 'the hostile message');
    const box = await k.script(`const scroll = document.querySelector('.pane.active .doc-shown .mail-scroll').getBoundingClientRect();
      const host = document.querySelector('.pane.active .doc-shown .mail-host');
      const r = host.getBoundingClientRect();
      const corner = document.elementFromPoint(2, 2);
      const head = document.querySelector('.pane.active .doc-shown .mail-head').getBoundingClientRect();
      const onHead = document.elementFromPoint(head.left + 5, head.top + 5);
      const inside = (a) => a.left >= scroll.left - 1 && a.top >= scroll.top - 1 && a.right <= scroll.right + 1;
      const body = host.shadowRoot.querySelector('.mail-body').getBoundingClientRect();
      return { host: inside(r), body: inside(body), corner: corner === host || host.contains(corner),
        head: !!onHead?.closest('.mail-head') };`);
    assert.deepEqual(box, { host: true, body: true, corner: false, head: true });
    assert.equal(await inMail("return getComputedStyle(root.querySelector('.x')).color"), 'rgb(0, 128, 0)');
    assert.equal(await k.script('return document.fonts.size'), fonts);
  });

  test('a message too big to read says so', async () => {
    await showDocument(k, files['bighead.eml']);
    await waitFor(
      () => k.script("return document.querySelector('.pane.active .doc-shown .viewer-message[role=alert] p')?.textContent"),
      'the message',
    );
    assert.equal(
      await k.script("return document.querySelector('.pane.active .doc-shown .viewer-message[role=alert] p').textContent"),
      'This email could not be read. Maximum header size of 2097152 bytes exceeded',
    );
  });

  test('a gzip bomb is listed from its trailer, never inflated, and its member is refused', { timeout: 400000 }, async () => {
    const bomb = path.join(k.home.files, 'bomb3g.gz');
    execFileSync('sh', ['-c', `head -c 3G /dev/zero | gzip -1 > '${bomb}'`], { timeout: 240000 });
    await dropOnPage(k, [bomb]);
    await waitFor(async () => (await title()) === bomb, 'the bomb to open');
    const problem = () =>
      k.script("return document.querySelector('.pane.active .doc-shown .archive-problem')?.textContent ?? null");
    let slowest = 0;
    let rss = 0;
    const watch = async (what, fn) =>
      waitFor(
        async () => {
          const start = Date.now();
          const done = await fn();
          slowest = Math.max(slowest, Date.now() - start);
          rss = Math.max(rss, webProcessRss(k.pid));
          return done;
        },
        what,
        { timeout: 120000, interval: 500 },
      );
    await watch('the listing', async () => (await rows()).includes('bomb3g'));
    assert.match(await statusText(k), /3072\.0 MB unpacked/);
    await clickRow('bomb3g');
    await watch('the member to be refused', problem);
    assert.equal(await problem(), 'Could not open bomb3g. It is bigger than 256 MB. Unpack the archive to open it.');
    assert.ok(slowest < 5000, `the page took ${slowest} ms to answer`);
    assert.ok(rss < 3 * 1024 ** 3, `the web process grew to ${rss} bytes`);
  });
});
