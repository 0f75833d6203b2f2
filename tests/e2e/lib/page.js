// Reads the main window's page: the shown pane, the banner, the status bar,
// and drags files onto the window from the drag-source helper.
import assert from 'node:assert/strict';
import path from 'node:path';
import { alive, sleep, waitFor } from './harness.js';
import { geometry, visibleWindows, waitForWindow, xdotool } from './x11.js';

// The focused pane's visible text ('' when there is none); the documents it
// keeps hidden are clipped, not unrendered, so they are left out by hand.
export function paneText(k) {
  return k.script(`const p = document.querySelector('.pane.active .page');
    return p ? [...p.children].filter((c) => !c.classList.contains('kept-hidden')).map((c) => c.innerText).join('\\n') : '';`);
}

// The banner's text, or null without a banner.
export function bannerText(k) {
  return k.script(`const b = document.querySelector('.banner[role=alert] .banner-text');
    return b ? b.textContent : null;`);
}

// The status bar's text, or null while there is none.
export function statusText(k) {
  return k.script(`const s = document.querySelector('.statusbar');
    return s ? s.innerText : null;`);
}

// Reports a drop of paths to the page, as the shell's drag-and-drop hooks do.
export function dropOnPage(k, paths) {
  return k.script(`window.__KELVARA__.deliver({ event: 'drag-drop',
    payload: { kind: 'drop', paths: arguments[0], position: { x: 400, y: 300 } } })`, paths);
}

export function waitForPane(k, match, what, opts) {
  return waitFor(async () => {
    const text = await paneText(k);
    return match(text) && text;
  }, what, opts);
}

// Presses in the drag-source window at (x, y) and moves, in steps, to the
// middle of the program's main window, where it lets go.
export async function dragOntoWindow(k, from = [1230, 180], title = 'Kelvara') {
  const main = await waitForWindow(k.pid, (n) => n === title, 'the main window');
  const g = geometry(main);
  const [tx, ty] = [g.x + Math.round(g.width / 2), g.y + Math.round(g.height / 2)];
  const [fx, fy] = from;
  const steps = [[fx - 10, fy + 5], [fx - 30, fy + 10], [fx - 80, fy + 20], [fx - 230, fy + 70], [tx + 40, ty], [tx, ty], [tx + 5, ty + 5]];
  xdotool('mousemove', fx, fy, 'sleep', 0.3, 'mousedown', 1, 'sleep', 0.3,
    ...steps.flatMap(([x, y]) => ['mousemove', x, y, 'sleep', 0.25]), 'sleep', 0.5, 'mouseup', 1);
}

// Picks `file` in the open dialog by typing its path.
export async function openInDialog(k, file) {
  const known = visibleWindows(k.pid);
  await k.script('document.querySelector(\'.headerbar-end button[aria-label^="Open ("]\').click()');
  const dialog = await waitFor(() => visibleWindows(k.pid).find((id) => !known.includes(id)), 'the open dialog');
  xdotool('windowfocus', '--sync', dialog);
  await sleep(300);
  xdotool('key', 'ctrl+l');
  await sleep(300);
  xdotool('type', '--delay', '20', file);
  await sleep(300);
  xdotool('key', 'Return');
  await waitFor(() => !visibleWindows(k.pid).includes(dialog), 'the dialog to close');
}

// Shows the open document `file` by its sidebar row, once the header names it.
export function showDocument(k, file, opts) {
  return waitFor(
    () => k.script(`const row = document.querySelector('.doc-row .row[title="' + arguments[0] + '"]');
      if (row) row.click();
      return !!row && document.querySelector('.headerbar-title .title')?.title === arguments[0];`, file),
    `${path.basename(file)} to be shown`,
    opts,
  );
}

// Ends a run through quit_app and waits for WebKit's helpers before the next
// start reads the same profile.
export async function quitAndWait(k) {
  const kids = k.descendants();
  await k.fire('quit_app');
  assert.equal(await k.waitForExit(), 0, k.logs());
  await k.close({ keepHome: true });
  await waitFor(() => !kids.some(alive), "WebKit's processes to end", { timeout: 5000 }).catch(() => {
    for (const pid of kids.filter(alive)) process.kill(pid, 'SIGKILL');
  });
}
