// Starts the program under WebKitWebDriver with a fresh home and XDG folders,
// and calls its commands through the page's shell global.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Builder } from 'selenium-webdriver';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../../..');

export function binaryPath() {
  return path.resolve(process.env.KELVARA_BIN || path.join(repoRoot, 'build', 'kelvara'));
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `fn` until it answers something truthy; fails with `what` after `timeout` ms.
export async function waitFor(fn, what, { timeout = 15000, interval = 100 } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await fn();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) {
      const detail = last instanceof Error ? `: ${last.message}` : '';
      throw new Error(`timed out waiting for ${what}${detail}`);
    }
    await sleep(interval);
  }
}

export function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms} ms`)), ms);
    }),
  ]).finally(() => clearTimeout(timer));
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.unref();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

// Every process below `pid`, from the parent links in /proc.
export function descendantsOf(pid) {
  const parent = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      parent.set(Number(name), ppid);
    } catch {
      /* ended meanwhile */
    }
  }
  const out = [];
  const walk = (p) => {
    for (const [c, pp] of parent) {
      if (pp === p) {
        out.push(c);
        walk(c);
      }
    }
  };
  walk(pid);
  return out;
}

// The proportional set size of pid and every process under it, in KiB.
export function treePssKiB(pid) {
  let total = 0;
  for (const p of [pid, ...descendantsOf(pid)]) {
    try {
      const m = fs.readFileSync(`/proc/${p}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (m) total += Number(m[1]);
    } catch {
      /* ended or not readable */
    }
  }
  return total;
}

// The largest resident size of the web processes under pid, from /proc.
export function webProcessRss(pid) {
  let most = 0;
  for (const child of descendantsOf(pid)) {
    try {
      if (!fs.readFileSync(`/proc/${child}/cmdline`, 'utf8').split('\0')[0].endsWith('WebKitWebProcess')) continue;
      const kb = Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${child}/status`, 'utf8'))?.[1] ?? 0);
      most = Math.max(most, kb * 1024);
    } catch {
      /* ended meanwhile */
    }
  }
  return most;
}

export function alive(pid) {
  try {
    process.kill(pid, 0);
    return !fs.readFileSync(`/proc/${pid}/stat`, 'utf8').match(/\) Z /);
  } catch {
    return false;
  }
}

// A web process may still be ending for a moment after the program has; a
// profile that cannot go is left in the temporary folder, never a failure.
export function removeProfile(root) {
  try {
    fs.rmSync(root, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 });
  } catch (e) {
    console.error(`left ${root}: ${e.message}`);
  }
}

async function stopPid(pid, grace = 3000) {
  if (!pid || !alive(pid)) return;
  try {
    process.kill(pid, 'SIGTERM');
  } catch {
    return;
  }
  const end = Date.now() + grace;
  while (alive(pid) && Date.now() < end) await sleep(50);
  if (alive(pid)) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      /* gone */
    }
  }
}

// A fresh HOME and XDG folders (the runtime folder 0700) under one temporary root.
// The first-start default-apps offer counts as made unless opts.offerDefaults.
export function newHome(name = 'kelvara-e2e', opts = {}) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), `${name}-`));
  const dirs = {
    root,
    home: path.join(root, 'home'),
    data: path.join(root, 'home', '.local', 'share'),
    config: path.join(root, 'home', '.config'),
    cache: path.join(root, 'home', '.cache'),
    runtime: path.join(root, 'runtime'),
    files: path.join(root, 'files'),
    run: path.join(root, 'run'),
  };
  for (const d of Object.values(dirs)) fs.mkdirSync(d, { recursive: true });
  fs.chmodSync(dirs.runtime, 0o700);
  if (!opts.offerDefaults) {
    const app = path.join(dirs.data, 'com.dornwick.kelvara');
    fs.mkdirSync(app, { recursive: true });
    fs.writeFileSync(path.join(app, 'page-settings.json'), JSON.stringify({ 'preview.defaultsOffered': 'true' }));
  }
  const env = {
    HOME: dirs.home,
    XDG_DATA_HOME: dirs.data,
    XDG_CONFIG_HOME: dirs.config,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
  };
  return { ...dirs, env };
}

function baseEnv() {
  const env = { ...process.env };
  for (const k of Object.keys(env)) {
    if (k.startsWith('XDG_') || k === 'WAYLAND_DISPLAY' || k === 'GTK_THEME') delete env[k];
  }
  env.KELVARA_AUTOMATION = '1';
  env.GDK_BACKEND = 'x11';
  env.NO_AT_BRIDGE = '1';
  // A shader cache in a throw-away home only races the clean-up.
  env.MESA_SHADER_CACHE_DISABLE = 'true';
  env.LC_ALL = 'C.UTF-8';
  return env;
}

// The driver starts this script as the "browser": it keeps the program's pid
// and exit status where the test can read them.
function writeLauncher(dir, binary) {
  const file = path.join(dir, 'launch.sh');
  const q = (s) => `'${s.replaceAll("'", "'\\''")}'`;
  fs.writeFileSync(
    file,
    `#!/bin/sh
${q(binary)} "$@" >>${q(path.join(dir, 'program.log'))} 2>&1 &
pid=$!
echo "$pid" > ${q(path.join(dir, 'pid'))}
trap 'kill -TERM "$pid" 2>/dev/null' TERM INT HUP
while :; do
  wait "$pid"; st=$?
  kill -0 "$pid" 2>/dev/null || break
done
echo "$st" > ${q(path.join(dir, 'status'))}
exit "$st"
`,
    { mode: 0o755 },
  );
  return file;
}

// Starts WebKitWebDriver, opens a session on the program and waits for its page.
// opts: home (from newHome), args, cwd, env (extra variables), pwd (the PWD to pass),
// binary (another program file than KELVARA_BIN's).
export async function launch(opts = {}) {
  const home = opts.home || newHome();
  const binary = opts.binary || binaryPath();
  if (!fs.existsSync(binary)) throw new Error(`no program at ${binary} (set KELVARA_BIN)`);
  const env = { ...baseEnv(), ...home.env, ...(opts.env || {}) };
  const cwd = opts.cwd || home.files;
  env.PWD = opts.pwd || cwd;
  const launcher = writeLauncher(home.run, binary);
  const port = await freePort();
  const driverLog = fs.openSync(path.join(home.run, 'driver.log'), 'a');
  const driverProc = spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`], {
    env,
    cwd,
    stdio: ['ignore', driverLog, driverLog],
  });
  fs.closeSync(driverLog);
  const k = new Kelvara(home, driverProc, port, env);
  try {
    const url = `http://127.0.0.1:${port}`;
    await waitFor(async () => (await fetch(`${url}/status`)).ok, 'WebKitWebDriver to listen', {
      timeout: 10000,
    });
    const caps = {
      browserName: 'kelvara',
      'webkitgtk:browserOptions': { binary: launcher, args: opts.args || [] },
    };
    k.sessionRequestedAt = Date.now();
    k.driver = await withTimeout(
      new Builder().usingServer(url).withCapabilities(caps).build(),
      45000,
      'creating the WebDriver session',
    );
    await k.driver.manage().setTimeouts({ script: 20000, pageLoad: 30000, implicit: 0 });
    k.pid = Number(fs.readFileSync(path.join(home.run, 'pid'), 'utf8'));
    await k.waitForPage();
  } catch (e) {
    e.message += `\n${k.logs()}`;
    await k.close();
    throw e;
  }
  return k;
}

export class Kelvara {
  constructor(home, driverProc, port, env) {
    this.home = home;
    this.driverProc = driverProc;
    this.port = port;
    this.env = env;
    this.driver = null;
    this.pid = 0;
  }

  // The program's exit status once it has ended (null while it runs).
  exitStatus() {
    try {
      return Number(fs.readFileSync(path.join(this.home.run, 'status'), 'utf8'));
    } catch {
      return null;
    }
  }

  async waitForExit(timeout = 15000) {
    await waitFor(() => this.exitStatus() !== null, 'the program to end', { timeout });
    return this.exitStatus();
  }

  logs() {
    const read = (f) => {
      try {
        return fs.readFileSync(path.join(this.home.run, f), 'utf8').slice(-4000);
      } catch {
        return '';
      }
    };
    return `--- program.log\n${read('program.log')}\n--- driver.log\n${read('driver.log')}`;
  }

  async waitForPage(timeout = 20000) {
    await waitFor(
      () =>
        this.driver.executeScript(
          'return document.readyState === "complete" && typeof window.__KELVARA__ === "object"',
        ),
      'the page and its shell global',
      { timeout },
    );
  }

  // Points the session at the window whose shell label is `label`.
  switchToLabel(label) {
    return waitFor(async () => {
      for (const handle of await this.driver.getAllWindowHandles()) {
        await this.driver.switchTo().window(handle);
        const here = await this.script('return window.__KELVARA__ ? window.__KELVARA__.label : null');
        if (here === label) return handle;
      }
      return null;
    }, `the window labelled ${label}`);
  }

  script(body, ...args) {
    return withTimeout(this.driver.executeScript(body, ...args), 25000, 'a script');
  }

  asyncScript(body, ...args) {
    return withTimeout(this.driver.executeAsyncScript(body, ...args), 25000, 'an async script');
  }

  // {ok, value, json} or {ok:false, error}; `error` stays whatever the page rejected with.
  invoke(cmd, args) {
    return this.asyncScript(
      `const [cmd, args, done] = arguments;
       const k = window.__KELVARA__;
       const p = args === null ? k.invoke(cmd) : k.invoke(cmd, args);
       p.then(
         (v) => done({ ok: true, value: v === undefined ? null : v,
                       json: v === undefined ? 'undefined' : JSON.stringify(v) }),
         (e) => done({ ok: false, error: typeof e === 'string' ? e : { notAString: String(e) } }));`,
      cmd,
      args === undefined ? null : args,
    );
  }

  // Starts a call without waiting for it: for commands that end or replace the
  // process, whose answer the session may never carry back.
  async fire(cmd, args = {}) {
    try {
      await this.script('window.__KELVARA__.invoke(arguments[0], arguments[1]); return 1;', cmd, args);
    } catch {
      /* the session went with the process */
    }
  }

  // One of the page's settings as this copy holds it (null when absent).
  setting(key) {
    return this.script('return window.__KELVARA__.settings.get(arguments[0])', key);
  }

  // Stores a setting as the page does; answers true once the settings file holds it.
  storeSetting(key, text) {
    return this.asyncScript(
      `const [key, text, done] = arguments;
       window.__KELVARA__.settings.set(key, text).then(() => done(true), (e) => done(String(e)));`,
      key,
      text,
    );
  }

  // A byte-body call (the POST transport).
  invokeBytes(cmd, bytes, headers = {}) {
    return this.asyncScript(
      `const [cmd, bytes, headers, done] = arguments;
       window.__KELVARA__.invoke(cmd, new Uint8Array(bytes), { headers }).then(
         (v) => done({ ok: true, value: v === undefined ? null : v }),
         (e) => done({ ok: false, error: typeof e === 'string' ? e : { notAString: String(e) } }));`,
      cmd,
      Array.from(bytes),
      headers,
    );
  }

  // fetch() from the page; answers status, headers and the body's first bytes (base64).
  fetch(url, init = {}, keep = 64) {
    return this.asyncScript(
      `const [url, init, keep, done] = arguments;
       fetch(url, init).then(async (r) => {
         const buf = new Uint8Array(await r.arrayBuffer());
         let s = '';
         for (const b of buf.subarray(0, keep)) s += String.fromCharCode(b);
         const headers = {};
         r.headers.forEach((v, k) => { headers[k] = v; });
         done({ status: r.status, headers, length: buf.length, head: btoa(s) });
       }, (e) => done({ status: 0, error: String(e) }));`,
      url,
      init,
      keep,
    );
  }

  // Child processes of the program (WebKit's among them), recursively.
  descendants(pid = this.pid) {
    return descendantsOf(pid);
  }

  // keepHome: leave the profile for a later start on it.
  async close({ keepHome = false } = {}) {
    // Listed first: once the program is gone its WebKit helpers are orphans
    // that may still be writing into the profile.
    const kids = this.pid ? this.descendants() : [];
    if (this.driver) {
      try {
        await withTimeout(this.driver.quit(), 10000, 'ending the session');
      } catch {
        /* the program may be gone already */
      }
      this.driver = null;
    }
    for (const c of this.pid ? this.descendants() : []) if (!kids.includes(c)) kids.push(c);
    await stopPid(this.driverProc?.pid);
    await stopPid(this.pid);
    for (const c of kids) await stopPid(c, 500);
    if (!keepHome && !process.env.KELVARA_E2E_KEEP) removeProfile(this.home.root);
  }
}
