// Open figures: for a 40 MB log, a 1 MB text and a 5-line text, the time from
// the open request (a drop reported to the page, as the shell reports one) to
// the first screen of text and to the counts in the status bar, the longest
// main-thread task meanwhile and the web process's PSS; beside them less's
// first screen in a pty and wc's counts. Prints figures; never fails.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { descendantsOf, launch, newHome, sleep } from '../../tests/e2e/lib/harness.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const RUNS = Number(process.env.RUNS || 1);
const LESS_ROWS = 40;
const LESS_COLS = 120;

// Watches from the moment of the request: a mutation observer notes when the
// text is in the pane, a frame loop the first frame after that (the text was
// painted), when the counts reach the status bar and the longest gap between
// frames; long tasks too where the engine reports them. Reads no layout.
const MONITOR = `
  const b = window.__bench = { start: performance.now(), inDom: null, firstScreen: null, counts: null,
    maxGap: 0, longest: null, longtask: false, done: false };
  const types = (window.PerformanceObserver && PerformanceObserver.supportedEntryTypes) || [];
  if (types.includes('longtask')) {
    b.longtask = true;
    b.longest = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) b.longest = Math.max(b.longest, e.duration);
    }).observe({ type: 'longtask' });
  }
  const seen = new MutationObserver(() => {
    const code = document.querySelector('.pane.active pre.plain code');
    if (code && code.firstChild) {
      b.inDom = performance.now() - b.start;
      seen.disconnect();
    }
  });
  seen.observe(document.body, { subtree: true, childList: true });
  let last = performance.now();
  const frame = () => {
    const now = performance.now();
    b.maxGap = Math.max(b.maxGap, now - last);
    last = now;
    if (b.inDom !== null && b.firstScreen === null) b.firstScreen = now - b.start;
    const bar = document.querySelector('.statusbar');
    if (b.counts === null && bar && /\\d[\\d,.]* lines?\\b/.test(bar.textContent)) b.counts = now - b.start;
    if (b.firstScreen !== null && b.counts !== null && now - b.start > Math.max(b.counts, b.firstScreen) + 500) {
      b.done = true;
      return;
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);`;

function makeFiles(dir) {
  const log = path.join(dir, 'big.log');
  execFileSync('/usr/bin/python3', ['-c',
    "import sys;[sys.stdout.write(f'2024-05-01 10:20:{i%60:02} INFO line {i} lorem ipsum dolor sit amet\\n') for i in range(700000)]"],
  { stdio: ['ignore', fs.openSync(log, 'w'), 'inherit'] });
  const words = 'the quick brown fox jumps over a lazy dog while seven wizards box'.split(' ');
  const lines = [];
  let size = 0;
  for (let i = 0; size < 1024 * 1024; i++) {
    const line = Array.from({ length: 11 }, (_, j) => words[(i * 7 + j * 3) % words.length]).join(' ') + ` ${i}`;
    lines.push(line);
    size += line.length + 1;
  }
  const mid = path.join(dir, 'medium.txt');
  fs.writeFileSync(mid, lines.join('\n') + '\n');
  const small = path.join(dir, 'small.txt');
  fs.writeFileSync(small, 'one line\ntwo words here\nthree\nfour four\nfive and the end\n');
  return [
    { label: '40 MB log', file: log },
    { label: '1 MB text', file: mid },
    { label: '5-line text', file: small },
  ];
}

function webProcessPss(pid) {
  let pss = NaN;
  for (const p of descendantsOf(pid)) {
    try {
      if (!fs.readFileSync(`/proc/${p}/comm`, 'utf8').startsWith('WebKitWebProces')) continue;
      const m = fs.readFileSync(`/proc/${p}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (m) pss = (Number.isNaN(pss) ? 0 : pss) + Number(m[1]);
    } catch {
      /* ended or not readable */
    }
  }
  return pss;
}

async function kelvaraRun(file) {
  const k = await launch({ home: newHome('kelvara-bench-open') });
  try {
    await sleep(3000); // start-up work settles
    const idle = webProcessPss(k.pid);
    await k.script(`${MONITOR}
      window.__KELVARA__.deliver({ event: 'drag-drop',
        payload: { kind: 'drop', paths: [arguments[0]], position: { x: 400, y: 300 } } });`, file);
    const end = Date.now() + 180000;
    let b = null;
    while (Date.now() < end) {
      await sleep(250);
      try {
        b = await k.script('return window.__bench');
      } catch {
        continue; // the page was too busy to answer in time
      }
      if (b.done) break;
    }
    await sleep(1000);
    return { ...b, idle, pss: webProcessPss(k.pid) };
  } finally {
    await k.close();
  }
}

function lessRun(file) {
  const all = fs.readFileSync(file, 'utf8').split('\n');
  const shown = Math.min(LESS_ROWS - 1, all.length - 1);
  const mark = all[shown - 1].slice(0, 60);
  const out = spawnSync('/usr/bin/python3', [path.join(here, 'less_pty.py'), file, LESS_ROWS, LESS_COLS, mark], {
    encoding: 'utf8',
    timeout: 60000,
  });
  const [ms, pss] = (out.stdout || '').trim().split(' ').map(Number);
  return { ms, pss };
}

function wcRun(file) {
  const start = process.hrtime.bigint();
  const r = spawnSync('wc', ['-lw', file], { encoding: 'utf8' });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  return r.status === 0 ? ms : NaN;
}

const median = (xs) => {
  const s = xs.filter(Number.isFinite).sort((a, b) => a - b);
  const n = s.length;
  return n === 0 ? NaN : n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};
const ms = (x) => (Number.isFinite(x) ? `${x.toFixed(0)} ms` : 'n/a');
const mib = (kib) => (Number.isFinite(kib) ? `${(kib / 1024).toFixed(1)} MiB` : 'n/a');

const dir = fs.mkdtempSync(path.join(newHome('kelvara-bench-files').files, 'open-'));
const cases = makeFiles(dir);
console.log(`open figures, median of ${RUNS} run(s) each; the request is a drop reported to the page`);
for (const c of cases) {
  const runs = [];
  for (let i = 0; i < RUNS; i++) {
    try {
      runs.push(await kelvaraRun(c.file));
    } catch (e) {
      console.log(`${c.label}: run ${i + 1} failed: ${e.message.split('\n')[0]}`);
    }
  }
  const pick = (key) => median(runs.map((r) => r?.[key] ?? NaN));
  const less = Array.from({ length: RUNS }, () => lessRun(c.file));
  const wc = median(Array.from({ length: RUNS }, () => wcRun(c.file)));
  const method = runs[0]?.longtask ? 'long task' : 'frame gap';
  const size = fs.statSync(c.file).size;
  console.log(`${c.label} (${(size / 1048576).toFixed(1)} MiB, ${runs.length} run(s))`);
  console.log(`  text in the page (DOM) ${ms(pick('inDom')).padStart(9)}`);
  console.log(`  first screen of text   ${ms(pick('firstScreen')).padStart(9)}   less ${ms(median(less.map((l) => l.ms)))}`);
  console.log(`  counts shown           ${ms(pick('counts')).padStart(9)}   wc -lw ${ms(wc)}`);
  console.log(`  longest main-thread    ${ms(runs[0]?.longtask ? pick('longest') : pick('maxGap')).padStart(9)}   (${method})`);
  console.log(`  web process PSS        ${mib(pick('pss')).padStart(9)}   (idle before ${mib(pick('idle'))}; less ${mib(median(less.map((l) => l.pss)))})`);
}
fs.rmSync(path.dirname(path.dirname(dir)), { recursive: true, force: true });
