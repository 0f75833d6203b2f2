// Looks at the program's X11 windows with xdotool, xprop and wmctrl.
import { execFileSync, spawn } from 'node:child_process';
import { sleep, waitFor } from './harness.js';

export function run(cmd, args, opts = {}) {
  return execFileSync(cmd, args, { encoding: 'utf8', timeout: 15000, ...opts });
}

export function xdotool(...args) {
  return run('xdotool', args.map(String));
}

// Visible top-level windows of a process (xdotool finds none: []). A window
// destroyed during the search makes xdotool fail with an X error: search again.
export function visibleWindows(pid) {
  for (let attempt = 0; ; attempt++) {
    try {
      return run('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], { stdio: ['ignore', 'pipe', 'pipe'] })
        .split('\n')
        .filter(Boolean)
        .map(Number);
    } catch (e) {
      if (!String(e.stderr).includes('X Error') || attempt === 5) return [];
    }
  }
}

export function windowName(id) {
  try {
    return xdotool('getwindowname', id).trim();
  } catch {
    return null;
  }
}

// Waits for a visible window of `pid` whose title passes `match`.
export function waitForWindow(pid, match, what, timeout = 15000) {
  return waitFor(
    () => visibleWindows(pid).find((id) => match(windowName(id) ?? '')),
    what,
    { timeout },
  );
}

export function geometry(id) {
  const out = xdotool('getwindowgeometry', '--shell', id);
  const g = {};
  for (const line of out.split('\n')) {
    const m = line.match(/^(\w+)=(\d+)$/);
    if (m) g[m[1]] = Number(m[2]);
  }
  return { x: g.X, y: g.Y, width: g.WIDTH, height: g.HEIGHT };
}

export function xprop(id, ...props) {
  return run('xprop', ['-id', String(id), ...props]);
}

// The first two cardinals of _NET_WM_ICON (width and height of the first icon).
export function iconSize(id) {
  const out = run('xprop', ['-id', String(id), '-notype', '-f', '_NET_WM_ICON', '32c', ' $0, $1\n', '_NET_WM_ICON']);
  const m = out.match(/_NET_WM_ICON\s*(\d+),\s*(\d+)/);
  return m ? [Number(m[1]), Number(m[2])] : null;
}

// A window manager for the scenarios that need one; stop() ends it by pid.
export async function startWindowManager() {
  const wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
  await waitFor(() => {
    try {
      return run('wmctrl', ['-m']).includes('Openbox');
    } catch {
      return false;
    }
  }, 'openbox to manage the screen');
  return {
    async stop() {
      if (wm.exitCode === null) {
        wm.kill('SIGTERM');
        for (let i = 0; i < 40 && wm.exitCode === null; i++) await sleep(50);
      }
    },
  };
}

// A PNG of what the X server shows of the element `css` in the main window of
// `k`. Unlike the driver's screenshots it holds WebGL canvases also when the
// web view draws without GL compositing.
export async function paintedShot(k, css, file) {
  const r = await k.script(`const b = document.querySelector(arguments[0]).getBoundingClientRect();
    return [b.left, b.top, b.width, b.height].map(Math.round);`, css);
  const id = await waitForWindow(k.pid, (name) => name.length > 0, 'the main window');
  const g = geometry(id);
  run('import', ['-window', 'root', '-crop', `${r[2]}x${r[3]}+${g.x + r[0]}+${g.y + r[1]}`, '+repage', file]);
  return file;
}

// A PNG of the main window of `k` as the X server shows it.
export async function windowShot(k, file) {
  const id = await waitForWindow(k.pid, (name) => name.length > 0, 'the main window');
  run('import', ['-window', String(id), file]);
  return file;
}
