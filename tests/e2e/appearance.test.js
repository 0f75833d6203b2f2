// The look painted at load: the desktop's scheme (GTK theme or the settings
// portal) and a stored appearance, read before the page's module runs.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Builder } from 'selenium-webdriver';
import { alive, descendantsOf, freePort, launch, newHome, removeProfile, repoRoot, waitFor, withTimeout } from './lib/harness.js';
import { startHelper } from './lib/helpers.js';

const T = { timeout: 120000 };
const H = { timeout: 90000 };

const DIM = { style: 'gnome', scheme: 'dim', accent: 'green' };
const DIM_ROOT = { ...DIM, theme: 'dark' };
const DIM_WINDOW = 'rgb(36, 36, 36)';

const look = (k) =>
  k.script(`const root = document.documentElement;
    return { ...root.dataset, darkDesktop: matchMedia('(prefers-color-scheme: dark)').matches,
             background: getComputedStyle(root).backgroundColor };`);

// Ends a run (through quit_app when `quit`) and waits for WebKit's helpers,
// which keep writing to the profile's cache for a moment, before the profile
// goes; `keepHome` leaves it for the next run.
async function end(k, { quit = false, keepHome = false } = {}) {
  const kids = k.descendants();
  if (quit) {
    await k.fire('quit_app');
    assert.equal(await k.waitForExit(), 0, k.logs());
  }
  await k.close({ keepHome: true });
  await waitFor(() => !kids.some(alive), "WebKit's processes to end", { timeout: 5000 }).catch(() => {
    for (const pid of kids.filter(alive)) process.kill(pid, 'SIGKILL');
  });
  if (!keepHome && !process.env.KELVARA_E2E_KEEP) removeProfile(k.home.root);
}

describe('desktop colour scheme on a fresh profile', T, () => {
  const cases = [
    { name: 'GTK_THEME=Adwaita:dark', env: { GTK_THEME: 'Adwaita:dark' }, scheme: 'dark', darkDesktop: true },
    { name: 'no GTK_THEME', env: {}, scheme: 'light', darkDesktop: false },
  ];
  for (const c of cases) {
    test(`${c.name}: gnome, coral, ${c.scheme}`, H, async () => {
      const k = await launch({ env: c.env });
      try {
        const seen = await look(k);
        assert.deepEqual(
          { style: seen.style, accent: seen.accent, scheme: seen.scheme, theme: seen.theme, darkDesktop: seen.darkDesktop },
          { style: 'gnome', accent: 'coral', scheme: c.scheme, theme: c.scheme, darkDesktop: c.darkDesktop },
          JSON.stringify(seen),
        );
      } finally {
        await end(k);
      }
    });
  }
});

describe('a desktop dark only through the settings portal', T, () => {
  let portal;
  let k;
  before(async () => {
    portal = await startHelper('portal.py', [1]);
    k = await launch();
  }, H);
  after(async () => {
    if (k) await end(k);
    await portal?.stop();
  });

  test('the page loads dark under "system" with no GTK theme', async () => {
    const seen = await look(k);
    assert.deepEqual(
      { scheme: seen.scheme, theme: seen.theme, darkDesktop: seen.darkDesktop },
      { scheme: 'dark', theme: 'dark', darkDesktop: true },
      JSON.stringify(seen),
    );
    assert.equal(portal.lines.includes('lost'), false, 'the stand-in kept the portal name');
  });
});

describe('a stored look painted before the page module', T, () => {
  let k;
  before(async () => {
    const home = newHome();
    const first = await launch({ home });
    try {
      // The page writes its own record after mount; ours must come after it.
      await waitFor(async () => (await first.setting('preview.appearance')) !== null, 'the mount');
      assert.equal(await first.storeSetting('preview.appearance', JSON.stringify(DIM)), true);
    } catch (e) {
      await end(first);
      throw e;
    }
    await end(first, { quit: true, keepHome: true });
    k = await launch({ home });
  }, H);
  after(async () => {
    if (k) await end(k);
  });

  test('after a restart the window is gnome dim green and the record is kept', async () => {
    assert.deepEqual(JSON.parse(await k.setting('preview.appearance')), DIM);
    const seen = await look(k);
    assert.deepEqual(
      { style: seen.style, scheme: seen.scheme, accent: seen.accent, theme: seen.theme, background: seen.background },
      { ...DIM_ROOT, background: DIM_WINDOW },
      JSON.stringify(seen),
    );
  });

  // The served document with its module script removed, in a frame of the page:
  // same bytes, policy and stylesheet, so whatever it paints comes from the
  // inline script alone. A frame has no shell global, so the script reads
  // localStorage there: the stored look is put there for it.
  test('the served document without its module script already paints the stored look', async () => {
    const r = await k.asyncScript(`const done = arguments[0];
      localStorage.setItem('preview.appearance', window.__KELVARA__.settings.get('preview.appearance'));
      fetch('/').then((r) => r.text()).then((html) => {
        const modules = html.match(/<script type="module"[^>]*><\\/script>/g) || [];
        const order = ['<script>', '<script type="module"', '<link rel="stylesheet"'].map((s) => html.indexOf(s));
        const links = (html.match(/<link rel="stylesheet"/g) || []).length;
        const frame = document.createElement('iframe');
        frame.onload = () => {
          const d = frame.contentDocument;
          const root = d.documentElement;
          const css = [...d.styleSheets].length;
          done({ modules: modules.length, order, css, links, dataset: { ...root.dataset },
                 rootChildren: d.getElementById('root').childElementCount,
                 background: frame.contentWindow.getComputedStyle(root).backgroundColor });
        };
        frame.srcdoc = html.replace(modules[0], '');
        document.body.appendChild(frame);
      }, (e) => done({ error: String(e) }));`);
    assert.equal(r.modules, 1, JSON.stringify(r));
    assert.ok(r.links >= 1, JSON.stringify(r));
    assert.ok(r.order[0] >= 0 && r.order[0] < r.order[1] && r.order[1] < r.order[2], JSON.stringify(r));
    assert.deepEqual(
      { dataset: r.dataset, rootChildren: r.rootChildren, css: r.css, background: r.background },
      { dataset: DIM_ROOT, rootChildren: 0, css: r.links, background: DIM_WINDOW },
      JSON.stringify(r),
    );
  });
});

// A plain web view on the built page, every script held back for a while: the
// look must be on the root while the module is still on its way.
const dist = path.join(repoRoot, 'page', 'dist');
const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const canHold = fs.existsSync(path.join(dist, 'index.html')) && fs.existsSync(miniBrowser);

describe('pre-paint while the module is held', { ...T, skip: !canHold && 'no page/dist or MiniBrowser' }, () => {
  const HOLD = 4000;
  let server;
  let origin;
  let driverProc;
  let driver;
  let home;
  const entry = /<script type="module"[^>]*src="([^"]+)"/.exec(
    canHold ? fs.readFileSync(path.join(dist, 'index.html'), 'utf8') : '',
  )?.[1];
  const entryLoads = []; // {sent} for each request of the page's module
  before(async () => {
    const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' };
    server = http.createServer((req, res) => {
      const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      const file = path.join(dist, rel === '/' ? 'index.html' : rel);
      if (!file.startsWith(dist) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        res.writeHead(404).end();
        return;
      }
      const send = () => {
        res.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream', 'cache-control': 'no-store' });
        res.end(fs.readFileSync(file));
      };
      if (!file.endsWith('.js')) {
        send();
        return;
      }
      const load = { sent: false };
      if (rel === entry) entryLoads.push(load);
      setTimeout(() => {
        load.sent = true;
        send();
      }, HOLD);
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    origin = `http://127.0.0.1:${server.address().port}`;
    home = newHome('kelvara-e2e-mini');
    const port = await freePort();
    const env = { ...process.env, ...home.env, GDK_BACKEND: 'x11', NO_AT_BRIDGE: '1' };
    delete env.GTK_THEME;
    const log = fs.openSync(path.join(home.run, 'driver.log'), 'a');
    driverProc = spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', log, log] });
    fs.closeSync(log);
    const url = `http://127.0.0.1:${port}`;
    await waitFor(async () => (await fetch(`${url}/status`)).ok, 'WebKitWebDriver to listen');
    driver = await withTimeout(
      new Builder()
        .usingServer(url)
        .withCapabilities({
          browserName: 'MiniBrowser',
          pageLoadStrategy: 'none',
          'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
        })
        .build(),
      45000,
      'creating the MiniBrowser session',
    );
  }, H);
  after(async () => {
    const kids = driverProc ? descendantsOf(driverProc.pid) : [];
    try {
      await driver?.quit();
    } catch {
      /* gone */
    }
    driverProc?.kill('SIGTERM');
    await waitFor(() => !kids.some(alive), "MiniBrowser's processes to end").catch(() => {});
    server?.close();
    server?.closeAllConnections();
    if (home) removeProfile(home.root);
  });

  test('during the hold #root is empty and the root is gnome dim green on the dim window colour', async () => {
    await driver.get(`${origin}/`);
    await waitFor(() => driver.executeScript('return location.origin === arguments[0]', origin), 'the first load');
    // Stored while the first load's module is still held, so its mount cannot write over it.
    const stored = await driver.executeScript(`if (document.getElementById('root').childElementCount) return false;
      localStorage.setItem('preview.appearance', arguments[0]); return true;`, JSON.stringify(DIM));
    assert.equal(stored, true, 'the first load mounted before the look was stored');
    const loadsBefore = entryLoads.length;
    await driver.executeScript('window.__e2eOld = 1; location.reload();');
    const seen = await waitFor(
      () =>
        driver.executeScript(`if (window.__e2eOld || !document.documentElement.dataset.style || !document.styleSheets.length) return null;
          const root = document.documentElement;
          return { dataset: { ...root.dataset }, rootChildren: document.getElementById('root').childElementCount,
                   background: getComputedStyle(root).backgroundColor };`),
      'the reloaded document',
    );
    // The reload asked for the module again, and it was still held when the root was read.
    const held = entryLoads.slice(loadsBefore);
    assert.deepEqual(held.map((l) => l.sent), [false], `${entry}: ${JSON.stringify(entryLoads)}`);
    assert.deepEqual(seen, { dataset: DIM_ROOT, rootChildren: 0, background: DIM_WINDOW }, JSON.stringify(seen));
    // The held module mounts the page once it arrives.
    await waitFor(
      () => driver.executeScript('return document.getElementById("root").childElementCount > 0'),
      'the page to mount after the hold',
      { timeout: 30000 },
    );
  });
});
