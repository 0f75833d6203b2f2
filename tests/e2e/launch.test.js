// Start-up, the main window, restart and quitting.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { binaryPath, launch, newHome, removeProfile, waitFor } from './lib/harness.js';
import { geometry, iconSize, visibleWindows, waitForWindow, windowName, xprop } from './lib/x11.js';

const T = { timeout: 120000 };
const H = { timeout: 90000 };

const isMain = (name) => name === 'Kelvara';

describe('file arguments at start-up', T, () => {
  let k;
  let link;
  before(async () => {
    const home = newHome();
    const real = path.join(home.files, 'real');
    fs.mkdirSync(path.join(real, 'folder'), { recursive: true });
    fs.writeFileSync(path.join(real, 'a.txt'), 'a\n');
    fs.writeFileSync(path.join(real, 'b.pdf'), '%PDF-1.4');
    link = path.join(home.files, 'link');
    fs.symlinkSync(real, link);
    k = await launch({ home, cwd: link, pwd: link, args: ['a.txt', '-v', 'b.pdf', 'folder/', 'missing.md'] });
  }, H);
  after(() => k?.close());

  test('the page opens the two files, absolute and spelled through the link, in order', async () => {
    const recent = async () => JSON.parse((await k.setting('preview.recent')) ?? '[]');
    await waitFor(async () => (await recent()).length === 2, 'both paths in the recent list');
    assert.deepEqual(await recent(), [`${link}/a.txt`, `${link}/b.pdf`]);
    // The page took the whole queue at mount.
    assert.deepEqual(await k.invoke('take_opened_files'), { ok: true, value: [], json: '[]' });
  });

  test('a path that cannot be opened is named on the banner with the reason', async () => {
    const banner = await waitFor(
      () => k.script(`const b = document.querySelector('.banner[role=alert] .banner-text'); return b ? b.textContent : null;`),
      'the banner',
    );
    assert.equal(banner, 'missing.md: Could not open the file. No such file or directory (os error 2)');
  });

  test('each dropped argument is named on standard error, as given', () => {
    const lines = fs.readFileSync(path.join(k.home.run, 'program.log'), 'utf8').split('\n');
    const dropped = lines.filter((l) => l.startsWith('kelvara: ') && !l.startsWith('kelvara: fatal'));
    assert.deepEqual(dropped, [
      'kelvara: -v: Unknown option (write ./-v to open a file of that name)',
      'kelvara: folder/: Is a directory',
      'kelvara: missing.md: No such file or directory',
    ]);
  });
});

describe('a lone file argument that cannot be opened', T, () => {
  let k;
  before(async () => {
    const home = newHome();
    k = await launch({ home, cwd: home.files, args: ['gone.pdf'] });
  }, H);
  after(() => k?.close());

  test('the window shows the banner with its name and the reason', async () => {
    const banner = await waitFor(
      () => k.script(`const b = document.querySelector('.banner[role=alert] .banner-text'); return b ? b.textContent : null;`),
      'the banner',
    );
    assert.equal(banner, 'gone.pdf: Could not open the file. No such file or directory (os error 2)');
  });
});

describe('start-up without a display', T, () => {
  test('start-up without a display takes the fatal path with a start-up message', () => {
    const home = newHome();
    const env = { ...process.env, ...home.env, GDK_BACKEND: 'x11', LC_ALL: 'C.UTF-8' };
    for (const k of ['DISPLAY', 'WAYLAND_DISPLAY', 'KELVARA_AUTOMATION']) delete env[k];
    const run = spawnSync(binaryPath(), [], { env, cwd: home.files, encoding: 'utf8', timeout: 60000 });
    removeProfile(home.root);
    assert.equal(run.signal, 'SIGABRT', `status ${run.status}, stderr ${run.stderr}`);
    assert.match(run.stderr, /kelvara: fatal error on thread 'main' at .*: Failed to start: cannot open display \(none set\)\n/);
  });
});

describe('main window size, class, icon and version', T, () => {
  let k;
  let win;
  before(async () => {
    k = await launch();
    win = await waitForWindow(k.pid, isMain, 'the main window');
  }, H);
  after(() => k?.close());

  test('the main window is 1040x720 with a 640x420 minimum, class "kelvara" and a 32x32 icon', () => {
    const g = geometry(win);
    assert.deepEqual([g.width, g.height], [1040, 720]);
    const hints = xprop(win, 'WM_NORMAL_HINTS', 'WM_CLASS');
    assert.match(hints, /minimum size: 640 by 420/);
    assert.match(hints, /WM_CLASS\(STRING\) = "kelvara"/);
    assert.deepEqual(iconSize(win), [32, 32]);
  });

  test('the app plugin names the version', async () => {
    assert.deepEqual(await k.invoke('plugin:app|version'), { ok: true, value: '0.2.1', json: '"0.2.1"' });
  });
});

function startTicks(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
}

function cmdline(pid) {
  return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').filter(Boolean);
}

// exec keeps the pid and the kernel's start time (it is set at fork), so the
// new run shows in the command line, a new main window and new WebKit children.
describe('restart through the process plugin', T, () => {
  let k;
  before(async () => {
    const home = newHome();
    fs.writeFileSync(path.join(home.files, 'a.txt'), 'a\n');
    k = await launch({ home, args: ['a.txt'] });
  }, H);
  after(() => k?.close());

  test('process|restart runs the program again in the same process with one window and no file arguments', async () => {
    const pid = k.pid;
    const before = {
      children: new Set(k.descendants()),
      args: cmdline(pid),
      ticks: startTicks(pid),
    };
    assert.equal(before.args.length, 2);
    // The answer never comes: the process is replaced.
    await k.fire('plugin:process|restart');
    await waitFor(() => cmdline(pid).length === 1, 'the command line to lose the file argument');
    assert.equal(cmdline(pid)[0], before.args[0]);
    // X may hand the new client the old window id, so the new run shows in new
    // WebKit children beside one main window.
    await waitFor(
      () => k.descendants().some((c) => !before.children.has(c)),
      'new WebKit processes after the restart',
      { timeout: 20000 },
    );
    await waitFor(() => visibleWindows(pid).filter((id) => isMain(windowName(id) ?? '')).length === 1, 'one window');
    assert.equal(startTicks(pid), before.ticks);
    assert.equal(k.exitStatus(), null);
  });
});

describe('a restart that cannot run the program', T, () => {
  let k;
  let copy;
  before(async () => {
    const home = newHome();
    fs.writeFileSync(path.join(home.files, 'a.txt'), 'a\n');
    copy = path.join(home.root, 'kelvara');
    fs.copyFileSync(binaryPath(), copy);
    fs.chmodSync(copy, 0o755);
    k = await launch({ home, binary: copy });
  }, H);
  after(() => k?.close());

  test('a program file that cannot run answers the call and the process keeps working', async () => {
    const a = path.join(k.home.files, 'a.txt');
    // Executable but not a program: only the exec itself can fail on it.
    fs.rmSync(copy);
    fs.writeFileSync(copy, 'not a program\n', { mode: 0o755 });
    assert.deepEqual(await k.invoke('plugin:process|restart'), {
      ok: false,
      error: 'Could not restart: Exec format error (os error 8)',
    });
    assert.equal((await k.invoke('stat_document', { path: a })).value?.name, 'a.txt');
    fs.rmSync(copy);
    assert.deepEqual(await k.invoke('plugin:process|restart'), {
      ok: false,
      error: 'Could not restart: No such file or directory (os error 2)',
    });
    assert.equal((await k.invoke('read_text', { path: a })).value, 'a\n');
    assert.equal(k.exitStatus(), null);
  });
});

describe('quitting with a pop-out open', T, () => {
  let k;
  before(async () => {
    k = await launch();
  }, H);
  after(() => k?.close());

  test('quit_app with a pop-out open ends the process with status 0', async () => {
    const made = await k.invoke('plugin:webview|create_webview_window', {
      label: 'pop-1', url: '/', title: 'Pop one', width: 640, height: 520, minWidth: 400, minHeight: 300,
    });
    assert.deepEqual(made.ok, true, JSON.stringify(made));
    await waitForWindow(k.pid, (n) => n === 'Pop one', 'the pop-out');
    await k.fire('quit_app');
    assert.equal(await k.waitForExit(), 0);
  });
});

describe('start-up timeline under KELVARA_TRACE=1', T, () => {
  let k;
  before(async () => {
    const home = newHome();
    fs.writeFileSync(path.join(home.files, 'note.txt'), 'traced start\n');
    k = await launch({ home, args: ['note.txt'], env: { KELVARA_TRACE: '1' } });
  }, H);
  after(() => k?.close());

  test('every milestone is printed once on stderr, in order, from exec to the first document frame', async () => {
    const log = path.join(k.home.run, 'program.log');
    const marks = () =>
      [...fs.readFileSync(log, 'utf8').matchAll(/^kelvara trace +([\d.]+) ms {2}(.+)$/gm)].map((m) => [m[2], Number(m[1])]);
    await waitFor(() => marks().some(([name]) => name === 'first document frame'), 'the first document frame mark');
    const seen = marks();
    const order = ['exec', 'GTK ready', 'web process launching', 'page request served', 'page document start',
      'main module evaluated', 'first React commit', 'first frame', 'first document frame'];
    const at = order.map((name) => {
      const found = seen.filter(([n]) => n === name);
      assert.equal(found.length, 1, `"${name}" printed once in ${JSON.stringify(seen)}`);
      return found[0][1];
    });
    assert.deepEqual([...at].sort((a, b) => a - b), at, `milestones in order: ${JSON.stringify(seen)}`);
    assert.ok(seen.some(([n]) => /^served \/assets\/main-[\w-]+\.js \d+ B/.test(n)), 'the main script with its bytes');
  });
});
