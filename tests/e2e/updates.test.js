// The self-contained bundle and its updates: the program started from an
// unpacked bundle folder is offered the stand-in's update, downloads it,
// checks its signature, puts it over the bundle file and restarts into it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { binaryPath, launch, newHome, removeProfile, sleep, waitFor } from './lib/harness.js';
import { have, writeText } from './lib/fixtures.js';
import { waitForPane } from './lib/page.js';
import { FEED_PATH, startStandIn } from './fixtures/stand_in.js';

const build = path.dirname(binaryPath());
const key = path.join(build, 'test-updater.key');
const ready = have('patchelf') && have('mksquashfs') && have('minisign') && fs.existsSync(key);
const T = { timeout: 600000, skip: !ready && 'no patchelf, mksquashfs, minisign or test key' };
const PLATFORM = 'linux-x86_64-appimage';

const sha256 = (file) => crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');

// A payload that, run in place of the program, leaves a mark and ends; sh
// never reads the random bytes after `exit`.
function makePayload(dir) {
  const file = path.join(dir, 'payload');
  fs.writeFileSync(file, Buffer.concat([Buffer.from('#!/bin/sh\necho restarted > "$MARKER"; exit 0\n'), crypto.randomBytes(3 << 20)]));
  return file;
}

// The base64 of the whole signature text, as the feed carries it.
function sign(file, comment) {
  execFileSync('minisign', ['-S', '-W', '-s', key, '-m', file, '-x', `${file}.minisig`, '-t', comment], { stdio: 'ignore' });
  return fs.readFileSync(`${file}.minisig`).toString('base64');
}

const bannerText = (k) => k.script(`return document.querySelector('.update-banner')?.innerText.replace(/\\s+/g, ' ').trim() ?? null`);

// The update row is the menu's last; it shows its outcome until the next check.
async function checkFromMenu(k) {
  const lastRow = `const rows = [...document.querySelectorAll('.footer-menu button.row')]; const row = rows[rows.length - 1];`;
  // The frame may still be waiting for its first render's answers.
  await waitFor(
    () => k.script(`return !!document.querySelector('.footer-menu, .sidebar-footer button.footer-block')`),
    'the sidebar footer',
  );
  await k.script(`if (!document.querySelector('.footer-menu')) document.querySelector('.sidebar-footer button.footer-block').click(); return 1;`);
  await waitFor(() => k.script(`${lastRow} if (!row || row.disabled) return false; row.click(); return true;`), 'the update row');
  return waitFor(
    () => k.script(`${lastRow} return row && !row.disabled && row.textContent !== 'Checking...' ? row.textContent : null;`),
    'the check to finish',
    { timeout: 40000 },
  );
}

describe('the bundle and its updates', T, () => {
  let standIn;
  let appDir;
  let image;
  before(() => {
    execFileSync('cmake', ['--build', build, '--target', 'bundle'], { stdio: 'ignore', timeout: 300000 });
    appDir = path.join(build, 'bundle', 'Kelvara.AppDir');
    image = path.join(build, 'bundle', 'Kelvara.squashfs');
  });
  before(async () => {
    standIn = await startStandIn();
  });
  after(async () => {
    await standIn?.stop();
  });

  // A copy of the bundle folder and of the packed file in a throw-away folder.
  function bundleCopy(home) {
    const dir = path.join(home.root, 'bundle');
    fs.mkdirSync(dir);
    execFileSync('cp', ['-a', appDir, path.join(dir, 'Kelvara.AppDir')]);
    const target = path.join(dir, 'Kelvara.AppImage');
    fs.copyFileSync(image, target);
    fs.chmodSync(target, 0o755);
    return { dir, target, run: path.join(dir, 'Kelvara.AppDir', 'AppRun'), marker: path.join(dir, 'marker') };
  }

  const launchBundle = (home, copy, args = []) =>
    launch({ home, args, binary: copy.run, env: { APPIMAGE: copy.target, MARKER: copy.marker } });

  const leftovers = (dir) => fs.readdirSync(dir).filter((f) => f.startsWith('.Kelvara.AppImage.update-'));

  test('the program runs from the bundle folder with its own libraries', async () => {
    const libs = fs.readdirSync(path.join(appDir, 'usr/lib'));
    // libsodium is linked in; libcurl and what it needs beyond the engine's own come along.
    assert.ok(libs.some((f) => f.startsWith('libcurl')), `bundled: ${libs.join(' ')}`);
    assert.ok(!libs.some((f) => /^lib(webkit2gtk|gtk-3|c)\.so/.test(f)), 'system libraries stay out');
    const home = newHome('kelvara-bundle');
    const copy = bundleCopy(home);
    const file = writeText(home.files, 'from-bundle.txt', 'Opened from the bundle.\n');
    const k = await launchBundle(home, copy, [file]);
    try {
      await waitForPane(k, (t) => t.includes('Opened from the bundle.'), 'the file in the bundled program');
    } finally {
      await k.close();
    }
  });

  test('an offered update downloads, is checked, replaces the bundle file and restarts into it', async () => {
    const home = newHome('kelvara-update');
    const copy = bundleCopy(home);
    const payload = makePayload(home.root);
    standIn.setMode({
      update: { version: '0.2.2', notes: 'Faster PDFs', payload: fs.readFileSync(payload), signature: sign(payload, `kelvara 0.2.2 ${PLATFORM}`) },
    });
    const k = await launchBundle(home, copy);
    try {
      assert.equal(await waitFor(() => bannerText(k), 'the update banner', { timeout: 20000 }), 'Version 0.2.2 is ready. Faster PDFs Install and restart Later');
      assert.equal(await k.script(`return document.querySelector('.update-banner').getAttribute('role')`), 'status');
      await k.script(`[...document.querySelectorAll('.update-banner button')].find((b) => b.textContent === 'Install and restart').click()`).catch(() => {});
      await waitFor(() => fs.existsSync(copy.marker) && fs.readFileSync(copy.marker, 'utf8') === 'restarted\n', 'the new program to run', { timeout: 60000 });
      assert.equal(sha256(copy.target), sha256(payload));
      assert.equal(fs.statSync(copy.target).mode & 0o777, 0o755);
      assert.deepEqual(leftovers(copy.dir), []);
    } finally {
      await k.close().catch(() => removeProfile(home.root));
    }
  });

  test('a tampered update is refused and the bundle file stays as it was', async () => {
    const home = newHome('kelvara-tampered');
    const copy = bundleCopy(home);
    const payload = makePayload(home.root);
    const signature = sign(payload, `kelvara 0.2.2 ${PLATFORM}`);
    const bytes = fs.readFileSync(payload);
    bytes[bytes.length - 1] ^= 1;
    standIn.setMode({ update: { version: '0.2.2', notes: 'Faster PDFs', payload: bytes, signature } });
    const before = sha256(copy.target);
    const k = await launchBundle(home, copy);
    try {
      await waitFor(async () => /Install and restart/.test((await bannerText(k)) ?? ''), 'the update banner', { timeout: 20000 });
      await k.script(`[...document.querySelectorAll('.update-banner button')].find((b) => b.textContent === 'Install and restart').click()`);
      const text = await waitFor(async () => {
        const t = await bannerText(k);
        return /didn't install/.test(t ?? '') && t;
      }, 'the refusal', { timeout: 60000 });
      assert.match(text, /^Version 0\.2\.2 is ready\. It didn't install: The update's signature does not match\./);
      assert.equal(sha256(copy.target), before);
      assert.deepEqual(leftovers(copy.dir), []);
      assert.equal(fs.existsSync(copy.marker), false);
    } finally {
      await k.close();
    }
  });

  test('from the bundle: "up to date" for the running version, "could not check" without the host', async () => {
    standIn.setMode({ update: null });
    const home = newHome('kelvara-current');
    const copy = bundleCopy(home);
    const k = await launchBundle(home, copy);
    try {
      assert.equal(await checkFromMenu(k), 'You are up to date');
      standIn.setMode({ update: '500' });
      assert.equal(await checkFromMenu(k), 'Could not check for updates');
      assert.equal(await bannerText(k), null);
    } finally {
      await k.close();
    }
  });

  test('a program not started from a bundle never asks for the feed and says how to update', async () => {
    standIn.setMode({ update: null });
    const from = standIn.log.length;
    const home = newHome('kelvara-packaged');
    const k = await launch({ home });
    try {
      await sleep(6000);
      assert.equal(await bannerText(k), null);
      assert.equal(await checkFromMenu(k), 'Update Kelvara the way you installed it');
      assert.deepEqual(
        standIn.log.slice(from).filter((r) => r.path === FEED_PATH),
        [],
      );
    } finally {
      await k.close();
    }
  });
});
