// Desktop integration in the real program: the first-start default-apps
// offer writes an association GLib then follows, and the status bar opens a
// terminal in the document's folder.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { binaryPath, launch, newHome, waitFor } from './lib/harness.js';
import { have, writeText } from './lib/fixtures.js';

const T = { timeout: 180000 };

// A home whose data folder holds an entry for the program under test, and
// whose lists are all inside it.
function defaultsHome() {
  const home = newHome('kelvara-defaults', { offerDefaults: true });
  const apps = path.join(home.data, 'applications');
  fs.mkdirSync(apps, { recursive: true });
  fs.writeFileSync(
    path.join(apps, 'k-test.desktop'),
    `[Desktop Entry]\nType=Application\nName=K\nExec="${fs.realpathSync(binaryPath())}" %F\n`,
  );
  Object.assign(home.env, { XDG_DATA_DIRS: '/usr/share', XDG_CONFIG_DIRS: '', XDG_CURRENT_DESKTOP: '' });
  return home;
}

// Pressed through the page: under Xvfb the sheet's slide-in may not have
// been painted yet, which WebDriver's own clicks refuse.
const press = (k, text) =>
  k.script('[...document.querySelectorAll("aside.defaults button")].find((b) => b.textContent === arguments[0]).click()', text);

const sheetText = (k) => k.script('return document.querySelector("aside.defaults")?.innerText ?? null');

describe('default apps', () => {
  test('the first start offers the sheet, and Markdown becomes ours', T, async () => {
    const home = defaultsHome();
    const k = await launch({ home });
    try {
      await waitFor(async () => (await sheetText(k))?.includes('9 types selected'), 'the welcome sheet');
      assert.ok(Date.now() - k.sessionRequestedAt >= 1500, 'the offer waits 1.5 s');
      assert.equal(await k.setting('preview.defaultsOffered'), 'true');
      await k.script(`for (const kind of arguments[0])
          [...document.querySelectorAll('.defaults-pick')].find((l) => l.textContent.startsWith(kind)).click();`,
        ['Plain text', 'Pictures', 'eBooks', 'Comics']);
      await waitFor(async () => (await sheetText(k)).includes('2 types selected'), 'Markdown alone picked');
      await press(k, 'Set as default');
      const note = await waitFor(
        () => k.script('return document.querySelector(".defaults-note[role=status]")?.textContent'),
        'the outcome note',
      );
      assert.equal(
        note,
        'Kelvara now opens .md, .markdown. Try it: double-click a .md file in Files. You can change this any time from the Settings menu.',
      );
      if (have('gio')) {
        const out = execFileSync('gio', ['mime', 'text/markdown'], { env: k.env, encoding: 'utf8' });
        assert.match(out.split('\n')[0], /k-test\.desktop$/);
      }
      const list = fs.readFileSync(path.join(home.config, 'mimeapps.list'), 'utf8');
      assert.match(list, /^\[Default Applications\]\ntext\/markdown=k-test\.desktop;\n/);
    } finally {
      await k.close();
    }
  });

  test('a list that cannot be replaced and a program without an entry are told', T, async () => {
    const home = defaultsHome();
    fs.mkdirSync(path.join(home.config, 'mimeapps.list'), { recursive: true });
    let k = await launch({ home });
    try {
      await waitFor(async () => (await sheetText(k))?.includes('9 types selected'), 'the welcome sheet');
      await press(k, 'Set as default');
      const note = await waitFor(
        () => k.script('const n = document.querySelector(".defaults-note[role=status]"); return n && [n.className, n.textContent]'),
        'the failure note',
      );
      assert.deepEqual(note, ['defaults-note defaults-warn', 'Is a directory (os error 21)']);
      assert.ok((await sheetText(k)).includes('9 types selected'), 'the ticks stay');
      assert.deepEqual(fs.readdirSync(home.config).sort(), ['mimeapps.list']);
    } finally {
      await k.close();
    }

    const bare = newHome('kelvara-defaults', { offerDefaults: true });
    Object.assign(bare.env, { XDG_DATA_DIRS: '/usr/share', XDG_CONFIG_DIRS: '', XDG_CURRENT_DESKTOP: '' });
    k = await launch({ home: bare });
    try {
      await waitFor(
        async () => (await sheetText(k))?.includes('Install Kelvara from its .deb or .rpm package to make it the default.'),
        'the install message',
      );
      const disabled = await k.script('return [...document.querySelectorAll("button")].find((b) => b.textContent === "Set as default").disabled');
      assert.equal(disabled, true);
    } finally {
      await k.close();
    }
  });

  test('Open in Terminal starts the terminal in the document folder', T, async () => {
    const home = newHome('kelvara-terminal');
    const bin = path.join(home.root, 'bin');
    const log = path.join(home.root, 'terminal.log');
    fs.mkdirSync(bin);
    fs.writeFileSync(path.join(bin, 'x-terminal-emulator'), `#!/bin/sh\npwd > '${log}'\n`, { mode: 0o755 });
    const docs = path.join(home.files, 'docs');
    fs.mkdirSync(docs);
    const file = writeText(docs, 'notes.txt');
    const k = await launch({ home, args: [file], env: { PATH: `${bin}:${process.env.PATH}` } });
    try {
      const button = await waitFor(
        async () => (await k.driver.findElements(By.css('button[aria-label="Open in Terminal"]')))[0],
        'the status bar',
      );
      await button.click();
      await waitFor(() => fs.existsSync(log) && fs.readFileSync(log, 'utf8') !== '', 'the terminal to start');
      assert.equal(fs.readFileSync(log, 'utf8').trim(), docs);
    } finally {
      await k.close();
    }
  });
});
