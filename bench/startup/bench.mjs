// Start-up figures: median time from exec to the page's first contentful paint
// for kelvara and for a bare WebKitGTK window, their ratio, and the summed PSS
// of each with an idle window; then the timeline of one start
// (KELVARA_TRACE=1). Prints figures; never fails.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { descendantsOf, launch, newHome, sleep, treePssKiB, waitFor } from '../../tests/e2e/lib/harness.js';

const RUNS = Number(process.env.RUNS || 10);
const IDLE_MS = 3000;
const bare = process.argv[2];

// The same page-side reading for both: paint time as epoch milliseconds.
const PAINT_SCRIPT = `const done = arguments[arguments.length - 1];
  const seen = (t) => done(performance.timeOrigin + t);
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (e.name === 'first-contentful-paint') seen(e.startTime);
  }).observe({ type: 'paint', buffered: true });`;

async function kelvaraRun() {
  const k = await launch();
  try {
    const paint = await k.asyncScript(PAINT_SCRIPT);
    await sleep(IDLE_MS);
    return { ms: paint - k.sessionRequestedAt, pss: treePssKiB(k.pid) };
  } finally {
    await k.close();
  }
}

async function bareRun() {
  const start = Date.now();
  const proc = spawn(bare, [], { stdio: ['ignore', 'pipe', 'ignore'], env: { ...process.env, NO_AT_BRIDGE: '1' } });
  let out = '';
  proc.stdout.on('data', (d) => {
    out += d;
  });
  try {
    const paint = await waitFor(() => Number(out.match(/^paint ([\d.]+)/m)?.[1]), 'the bare window to paint', {
      timeout: 30000,
    });
    await sleep(IDLE_MS);
    return { ms: paint - start, pss: treePssKiB(proc.pid) };
  } finally {
    for (const p of descendantsOf(proc.pid)) {
      try {
        process.kill(p, 'SIGKILL');
      } catch {
        /* gone */
      }
    }
    proc.kill('SIGKILL');
  }
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const n = s.length;
  return n === 0 ? NaN : n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};

async function series(name, fn) {
  const runs = [];
  for (let i = 0; i < RUNS; i++) {
    try {
      runs.push(await fn());
    } catch (e) {
      console.log(`${name}: run ${i + 1} failed: ${e.message.split('\n')[0]}`);
    }
  }
  return { n: runs.length, ms: median(runs.map((r) => r.ms)), pss: median(runs.map((r) => r.pss)) };
}

const fmt = (x, unit) => (Number.isFinite(x) ? `${x.toFixed(0)} ${unit}` : 'n/a');
const mib = (kib) => (Number.isFinite(kib) ? `${(kib / 1024).toFixed(1)} MiB` : 'n/a');

const k = await series('kelvara', kelvaraRun);
const b = bare ? await series('bare', bareRun) : { n: 0, ms: NaN, pss: NaN };
console.log(`start to first paint, median of ${RUNS} starts`);
console.log(`  kelvara      ${fmt(k.ms, 'ms').padStart(9)}   (${k.n} runs)`);
console.log(`  bare WebKit  ${fmt(b.ms, 'ms').padStart(9)}   (${b.n} runs)`);
console.log(`  ratio        ${Number.isFinite(k.ms / b.ms) ? (k.ms / b.ms).toFixed(2) : 'n/a'}`);
console.log(`summed PSS with an idle window (program and its WebKit processes), median`);
console.log(`  kelvara      ${mib(k.pss).padStart(9)}`);
console.log(`  bare WebKit  ${mib(b.pss).padStart(9)}`);

// One start outside the driver, as a user starts it: its timeline until the
// first frame (or 30 s), then a second to catch what follows.
async function traced() {
  const home = newHome('kelvara-bench-trace');
  const env = { ...process.env, ...home.env, KELVARA_TRACE: '1', NO_AT_BRIDGE: '1', GDK_BACKEND: 'x11' };
  delete env.KELVARA_AUTOMATION;
  const proc = spawn(process.env.KELVARA_BIN, [], { env, cwd: home.files, stdio: ['ignore', 'ignore', 'pipe'] });
  let err = '';
  proc.stderr.on('data', (d) => {
    err += d;
  });
  try {
    await waitFor(() => /ms {2}first frame$/m.test(err), 'the first frame', { timeout: 30000 }).catch(() => {});
    await sleep(1000);
  } finally {
    for (const p of descendantsOf(proc.pid)) {
      try {
        process.kill(p, 'SIGKILL');
      } catch {
        /* gone */
      }
    }
    proc.kill('SIGKILL');
    fs.rmSync(home.root, { recursive: true, force: true });
  }
  return err.split('\n').filter((l) => l.startsWith('kelvara trace'));
}

console.log('timeline of one start, ms since exec (KELVARA_TRACE=1)');
for (const line of await traced()) console.log(`  ${line.slice('kelvara trace '.length)}`);
