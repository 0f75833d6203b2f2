// Open figures: for a 40 MB log, a 1 MB text and a 5-line text, the time from
// the open request (a drop reported to the page, as the shell reports one) to
// the first screen of text and to the counts in the status bar, the longest
// main-thread task meanwhile and the web process's PSS; beside them less's
// first screen in a pty and wc's counts. With the argument "viewers": source
// files, a long Markdown document, PDFs, a large picture, a 50 MB glTF and a
// 2-hour video instead (see viewers below); with "code", only its source files (see codeFigures);
// with "markdown", a 300 KB Markdown document dropped and at launch (see markdownFigures);
// with "select", Ctrl+A then Ctrl+C on a 1 MB source; with
// "long", files of very long lines (CASES, a pattern of their labels, picks
// some); with "sheets", big CSV, SQLite, Parquet and xlsx files (see
// sheetFigures; CASES picks some there too). With the argument "screen": the time from spawning the program to
// the state on screen, read from the X framebuffer, beside the desktop's own
// viewers (see screenFigures below; CASES picks some, KELVARA_BASE adds another build). Prints figures; never fails.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { descendantsOf, launch, newHome, sleep, treePssKiB } from '../../tests/e2e/lib/harness.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const MODE = process.argv[2] || 'text';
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
    const code = document.querySelector('.pane.active .doc-shown pre.plain code');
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

// Installs a monitor (which fills window.__bench), reports a drop of the file
// to the page as the shell reports one, and polls until the monitor is done
// or three minutes have passed; answers its last state.
async function dropAndWatch(k, monitor, file) {
  await k.script(`${monitor}
    window.__KELVARA__.deliver({ event: 'drag-drop',
      payload: { kind: 'drop', paths: [arguments[0]], position: { x: 400, y: 300 } } });`, file);
  const end = Date.now() + 180000;
  let b = null;
  let roundTrip = 0;
  while (Date.now() < end) {
    await sleep(250);
    const asked = Date.now();
    try {
      b = await k.script('return window.__bench');
    } catch {
      roundTrip = Math.max(roundTrip, Date.now() - asked);
      continue; // the page was too busy to answer in time
    }
    roundTrip = Math.max(roundTrip, Date.now() - asked);
    if (b.done) break;
  }
  return b && { ...b, roundTrip };
}

async function kelvaraRun(file) {
  const k = await launch({ home: newHome('kelvara-bench-open') });
  try {
    await sleep(3000); // start-up work settles
    const idle = webProcessPss(k.pid);
    const b = await dropAndWatch(k, MONITOR, file);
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

// CPU time, in ms, of a process and its descendants so far, from /proc.
function treeCpuMs(pid) {
  let ticks = 0;
  for (const p of [pid, ...descendantsOf(pid)]) {
    try {
      const stat = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]); // utime, stime
    } catch {
      /* ended meanwhile */
    }
  }
  return (ticks * 1000) / 100; // USER_HZ
}

// Waits until the tree has used under a tenth of a core for 2 s (at most
// 120 s) and answers the epoch ms at which it last used more.
// `watch`, when given, is a cpuWatch started earlier: its busy periods count.
async function cpuIdle(pid, watch = cpuWatch(pid)) {
  const end = Date.now() + 120000;
  while (Date.now() < end && Date.now() - watch.busyAt < 2000) await sleep(CPU_PERIOD);
  watch.stop();
  return watch.busyAt;
}

// Samples the tree's CPU every CPU_PERIOD ms from now on; busyAt is the end
// of the last period in which it used over a tenth of a core.
const CPU_PERIOD = 250;
function cpuWatch(pid) {
  let last = treeCpuMs(pid);
  const watch = { busyAt: Date.now(), stop: () => clearInterval(timer) };
  const timer = setInterval(() => {
    const now = treeCpuMs(pid);
    if (now - last > CPU_PERIOD / 10) watch.busyAt = Date.now();
    last = now;
  }, CPU_PERIOD);
  return watch;
}

const median = (xs) => {
  const s = xs.filter(Number.isFinite).sort((a, b) => a - b);
  const n = s.length;
  return n === 0 ? NaN : n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};
const ms = (x) => (Number.isFinite(x) ? `${x.toFixed(0)} ms` : 'n/a');
const mib = (kib) => (Number.isFinite(kib) ? `${(kib / 1024).toFixed(1)} MiB` : 'n/a');

async function textFigures() {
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
}

// Viewers: a frame loop notes the first frame at which each mark holds (so the
// state was painted) and the longest gap between frames until the marks are
// in and a settle time has passed, overall and after the first awaited mark.
// Marks are page-side expressions.
const viewerMonitor = (marks, wait, settle) => `
  const marks = { ${Object.entries(marks).map(([k, v]) => `${JSON.stringify(k)}: () => (${v})`).join(', ')} };
  const wait = ${JSON.stringify(wait)};
  const b = window.__bench = { start: performance.now(), at: {}, maxGap: 0, gapAfter: 0, done: false };
  let last = performance.now();
  const frame = () => {
    const now = performance.now();
    b.maxGap = Math.max(b.maxGap, now - last);
    if (wait[0] in b.at) b.gapAfter = Math.max(b.gapAfter, now - last);
    last = now;
    for (const k in marks) if (!(k in b.at) && marks[k]()) b.at[k] = now - b.start;
    const reached = wait.map((k) => b.at[k]);
    if (reached.every((t) => t !== undefined) && now - b.start > Math.max(...reached) + ${settle}) {
      b.done = true;
      return;
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);`;

const CODE_SHOWN = "document.querySelector('.pane.active .doc-shown .code-line')";
const CODE_COLOURED = "document.querySelector('.pane.active .doc-shown .code-src span[style]')";
const MD_RENDERED = "document.querySelector('.pane.active .doc-shown .markdown-body > *')";
const PDF_DRAWN = "document.querySelector('.pane.active .doc-shown canvas.pdf-canvas')";
const EPUB_SHOWN = "/%$/.test(document.querySelector('.pane.active .doc-shown .ebook-status')?.lastElementChild?.textContent ?? '')";
const DOCX_SHOWN =
  "(() => { const h = document.querySelector('.pane.active .doc-shown .word-pages'); return !!h && !h.hidden && !!h.shadowRoot?.querySelector('section.docx'); })()";
const IMG_SHOWN =
  "[...document.querySelectorAll('.pane.active .doc-shown img')].some((i) => i.complete && i.naturalWidth > 0 && !i.hidden)";

const MODEL_SHOWN =
  "document.querySelector('.pane.active .doc-shown .model-hint') && document.querySelector('.pane.active .doc-shown .model-stage canvas')";
const VIDEO_FRAME =
  "[...document.querySelectorAll('.pane.active .doc-shown video')].some((v) => v.readyState >= 2 && !v.hidden)";

// A binary glTF of an n × n grid of vertices with normals, a gentle wave.
function gridGlb(n) {
  const positions = new Float32Array(n * n * 3);
  const normals = new Float32Array(n * n * 3);
  for (let i = 0; i < n; i++) {
    for (let j = 0; j < n; j++) {
      const v = 3 * (i * n + j);
      positions.set([i / n, 0.05 * Math.sin(i / 20) * Math.cos(j / 20), j / n], v);
      normals.set([0, 1, 0], v);
    }
  }
  const indices = new Uint32Array((n - 1) * (n - 1) * 6);
  let at = 0;
  for (let i = 0; i < n - 1; i++) {
    for (let j = 0; j < n - 1; j++) {
      const a = i * n + j;
      indices.set([a, a + 1, a + n, a + 1, a + n + 1, a + n], at);
      at += 6;
    }
  }
  const parts = [positions, normals, indices].map((a) => Buffer.from(a.buffer));
  let offset = 0;
  const views = parts.map((part) => {
    const view = { buffer: 0, byteOffset: offset, byteLength: part.length };
    offset += part.length;
    return view;
  });
  const json = Buffer.from(JSON.stringify({
    asset: { version: '2.0' },
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ mesh: 0 }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0, NORMAL: 1 }, indices: 2 }] }],
    buffers: [{ byteLength: offset }],
    bufferViews: views,
    accessors: [
      { bufferView: 0, componentType: 5126, count: n * n, type: 'VEC3', min: [0, -0.05, 0], max: [1, 0.05, 1] },
      { bufferView: 1, componentType: 5126, count: n * n, type: 'VEC3' },
      { bufferView: 2, componentType: 5125, count: indices.length, type: 'SCALAR' },
    ],
  }));
  const jsonChunk = Buffer.concat([json, Buffer.alloc((4 - (json.length % 4)) % 4, 0x20)]);
  const bin = Buffer.concat(parts);
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32LE(body.length, 0);
    head.writeUInt32LE(type, 4);
    return Buffer.concat([head, body]);
  };
  const body = Buffer.concat([chunk(0x4e4f534a, jsonChunk), chunk(0x004e4942, bin)]);
  const header = Buffer.alloc(12);
  header.writeUInt32LE(0x46546c67, 0);
  header.writeUInt32LE(2, 4);
  header.writeUInt32LE(12 + body.length, 8);
  return Buffer.concat([header, body]);
}

// idle: also the ms from the drop until the program's CPU goes quiet.
async function openAndWatch(file, marks, wait, settle = 500, { idle = false } = {}) {
  const k = await launch({ home: newHome('kelvara-bench-open') });
  try {
    await sleep(3000);
    const dropped = Date.now();
    const b = await dropAndWatch(k, viewerMonitor(marks, wait, settle), file);
    if (!idle || !b) return b;
    return { ...b, idle: (await cpuIdle(k.pid)) - dropped, pss: webProcessPss(k.pid) };
  } finally {
    await k.close();
  }
}

// Python source of about `bytes` bytes: functions with strings, numbers,
// comments and keywords, each named apart.
function pythonSource(bytes) {
  const parts = ['"""Generated module."""', 'import math', ''];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const fn = `# Scales the values of batch ${i} and reports them.
def scale_${i}(values, factor=${(i % 9) + 1}.5):
    total = 0
    for n, v in enumerate(values):
        if v is None or n > ${i % 100}:
            continue
        total += math.sqrt(abs(v)) * factor
    print(f"batch ${i}: {total:.3f}", 'done')
    return {"id": ${i}, "total": total, "ok": True}
`;
    parts.push(fn);
    size += fn.length + 1;
  }
  return parts.join('\n');
}

// Fenced code of a few languages, numbered apart.
const FENCES = [
  (i) => `\`\`\`python
def part_${i}(values):
    """Sums the values of part ${i}."""
    return sum(v * ${i % 10} for v in values if v)
\`\`\``,
  (i) => `\`\`\`js
export function part${i}(values) {
  // Sums the values of part ${i}.
  return values.filter(Boolean).reduce((a, v) => a + v * ${i % 10}, 0);
}
\`\`\``,
  (i) => `\`\`\`rust
/// Sums the values of part ${i}.
fn part_${i}(values: &[i64]) -> i64 {
    values.iter().map(|v| v * ${i % 10}).sum()
}
\`\`\``,
  (i) => `\`\`\`bash
# Installs part ${i}.
for f in build/part-${i}/*.tar.gz; do
  tar -xzf "$f" -C /opt && echo "unpacked $f"
done
\`\`\``,
  (i) => `\`\`\`json
{ "part": ${i}, "name": "part-${i}", "enabled": true, "level": ${i % 7}, "tags": ["a", "b"] }
\`\`\``,
];

// A C++ header of about `bytes` bytes: namespaces, templates, classes with
// comments, macros, strings and numbers, each named apart.
function cppHeader(bytes) {
  const parts = ['#pragma once', '#include <cstdint>', '#include <string>', '#include <vector>', '', 'namespace gen {', ''];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const part = `/// Holds the samples of channel ${i} and scales them.
#define GEN_LIMIT_${i} (${i % 97} * 16 + 0x${(i * 31).toString(16)})
template <typename T, std::size_t N = ${(i % 8) + 1}>
class Channel${i} : public Base<T> {
 public:
  explicit Channel${i}(const std::string& name = "channel ${i}") : name_(name) {}
  // Sums the values above the limit.
  T total(const std::vector<T>& values) const noexcept {
    T sum{};
    for (auto v : values) {
      if (v > static_cast<T>(GEN_LIMIT_${i}) && !name_.empty()) sum += v * ${(i % 9) + 1}.5f;
    }
    return sum;
  }
  virtual ~Channel${i}() = default;

 private:
  std::string name_;
  static constexpr std::uint32_t kId = ${i}u;
};
`;
    parts.push(part);
    size += part.length + 1;
  }
  parts.push('}  // namespace gen');
  return parts.join('\n');
}

// README-like Markdown of about `bytes` bytes: headings, paragraphs with
// emphasis, links and inline code, nested and task lists, block quotes,
// code fences of a few languages, tables, rules and footnotes, each section
// numbered apart; it ends with a heading "The end".
function markdownDocument(bytes) {
  const parts = ['# Project handbook', '', 'A generated guide with every common block form.', ''];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const part = `## Section ${i}: setting up part ${i}

Install the **package ${i}** with the _usual_ tools, then read the [guide ${i}](https://example.org/guide/${i})
and the [local notes](./notes/${i}.md). Options such as \`--level=${i % 7}\` and \`--quiet\` change *how much* is printed;
see <https://example.org/faq#${i}> or write to team${i}@example.org. ~~Old flags~~ are still accepted.

- First step for part ${i}, with \`code\` and a [link](#section-${i})
- Second step: **bold _nested_ text** and an ![icon](img/icon-${i}.png)
  - A nested item under step two
  - Another nested item with *emphasis*
- [ ] An open task ${i}
- [x] A finished task ${i}

1. Numbered one
2. Numbered two, see [^${i}]

> **Note** Part ${i} needs a restart after the change.
> Keep the old settings until it works.

${FENCES[i % FENCES.length](i)}

### Options of part ${i}

| Option | Default | Meaning |
|:-------|:-------:|--------:|
| \`level\` | ${i % 7} | How much is *printed* |
| \`quiet\` | false | No output at all |
| \`name\` | part-${i} | The [name](https://example.org/n/${i}) used |

---

[^${i}]: A footnote for part ${i}.

`;
    parts.push(part);
    size += part.length + 1;
  }
  parts.push('## The end', '', 'The last paragraph.', '');
  return parts.join('\n');
}

function timed(cmd, args) {
  const start = process.hrtime.bigint();
  const r = spawnSync(cmd, args, { stdio: 'ignore', timeout: 120000 });
  const t = Number(process.hrtime.bigint() - start) / 1e6;
  return r.error || r.status !== 0 ? NaN : t;
}

const ratio = (a, b) => (Number.isFinite(a) && Number.isFinite(b) && b > 0 ? `${(a / b).toFixed(1)}×` : 'n/a');

async function runs(label, fn) {
  const out = [];
  for (let i = 0; i < RUNS; i++) {
    try {
      out.push(await fn());
    } catch (e) {
      console.log(`${label}: run ${i + 1} failed: ${e.message.split('\n')[0]}`);
    }
  }
  return out;
}
const pickAt = (rs, key) => median(rs.map((r) => r?.at?.[key] ?? NaN));
const pickGap = (rs) => median(rs.map((r) => r?.maxGap ?? NaN));
const pickGapAfter = (rs) => median(rs.map((r) => r?.gapAfter ?? NaN));

// Source files, each opened in a running program: the first screen of plain
// text, the first coloured token, when the program's CPU goes quiet (all the
// work the file makes is done) and the web process's PSS then. The 1 MB ones
// stay under the colouring limit; the 10 MB one is shown without colours, so
// only its plain text is timed. CASES, a pattern of their labels, picks some.
async function codeFigures(dir) {
  const only = process.env.CASES ? new RegExp(process.env.CASES) : null;
  const code = [];
  for (const [label, name, make, colours] of [
    ['1 MB Python', '1mb.py', () => pythonSource(1000000), true],
    ['1 MB C++ header', '1mb.hpp', () => cppHeader(1000000), true],
    ['10 MB Python', '10mb.py', () => pythonSource(10000000), false],
  ]) {
    if (only && !only.test(label)) continue;
    const file = path.join(dir, name);
    fs.writeFileSync(file, make());
    const marks = { shown: CODE_SHOWN, coloured: CODE_COLOURED };
    const rs = await runs(label, () =>
      openAndWatch(file, marks, colours ? ['shown', 'coloured'] : ['shown'], colours ? 500 : 3000, { idle: true }));
    const shown = pickAt(rs, 'shown');
    const coloured = pickAt(rs, 'coloured');
    const idle = median(rs.map((r) => r?.idle ?? NaN));
    code.push(shown);
    console.log(`${label} (${(fs.statSync(file).size / 1048576).toFixed(1)} MiB, ${rs.length} run(s))`);
    console.log(`  plain text shown       ${ms(shown).padStart(9)}`);
    console.log(`  colours applied        ${ms(coloured).padStart(9)}   ${colours ? `${ms(coloured - shown)} after the text` : '(over the colouring limit)'}`);
    console.log(`  CPU quiet              ${ms(idle).padStart(9)}   PSS then ${mib(median(rs.map((r) => r?.pss ?? NaN)))}`);
    console.log(`  longest frame gap      ${ms(pickGap(rs)).padStart(9)}   after the text shows ${ms(pickGapAfter(rs))}`);
    if (colours && !process.env.NO_SELECT) {
      const sel = await runs(`${label} Ctrl+A`, () => selectAllFigures(file));
      console.log(`  Ctrl+A, Ctrl+C: longest frame gap ${ms(median(sel.map((r) => r.maxGap)))}`);
    }
    fs.rmSync(file, { force: true });
  }
}

async function viewerFigures() {
  const home = newHome('kelvara-bench-files');
  const dir = fs.mkdtempSync(path.join(home.files, 'viewers-'));
  console.log(`viewer figures, median of ${RUNS} run(s) each; the request is a drop reported to the page`);

  await codeFigures(dir);

  // A long Markdown document: its first screen (the "markdown" mode has more).
  {
    const file = path.join(dir, 'handbook.md');
    fs.writeFileSync(file, markdownDocument(300000));
    const label = '300 KB Markdown';
    const rs = await runs(label, () => openAndWatch(file, { rendered: MD_RENDERED }, ['rendered'], 2000));
    console.log(`${label} (${(fs.statSync(file).size / 1024).toFixed(0)} KiB, ${rs.length} run(s))`);
    console.log(`  rendered               ${ms(pickAt(rs, 'rendered')).padStart(9)}`);
    console.log(`  longest frame gap      ${ms(pickGap(rs)).padStart(9)}`);
  }

  // PDFs, against poppler's first page at 96 dpi where it is installed.
  const pdf = [];
  for (const pages of [100, 1000]) {
    const file = path.join(dir, `pages-${pages}.pdf`);
    execFileSync('/usr/bin/python3', [path.join(here, 'make_pdf.py'), String(pages), file]);
    const label = `${pages}-page PDF`;
    const rs = await runs(label, () => openAndWatch(file, { drawn: PDF_DRAWN }, ['drawn']));
    const drawn = pickAt(rs, 'drawn');
    const floor = median(Array.from({ length: RUNS }, () =>
      timed('pdftoppm', ['-f', '1', '-l', '1', '-r', '96', '-png', file, path.join(dir, 'floor')])));
    pdf.push(drawn);
    console.log(`${label} (${(fs.statSync(file).size / 1048576).toFixed(1)} MiB, ${rs.length} run(s))`);
    console.log(`  first page drawn       ${ms(drawn).padStart(9)}   pdftoppm -r 96 ${ms(floor)}${Number.isFinite(floor) ? ` (${ratio(drawn, floor)})` : ' (not installed)'}${pdf.length > 1 ? `; ${ratio(drawn, pdf[0])} the 100-page file` : ''}`);
    console.log(`  longest frame gap      ${ms(pickGap(rs)).padStart(9)}`);
  }

  // A long EPUB and a 100-page Word document: ms to the first page shown.
  execFileSync('/usr/bin/python3', [path.join(here, 'make_books.py'), dir], { timeout: 400000 });
  for (const [label, name, marks] of [
    ['60-chapter EPUB', 'long.epub', { shown: EPUB_SHOWN }],
    ['100-page docx', 'pages-100.docx', { shown: DOCX_SHOWN }],
  ]) {
    const file = path.join(dir, name);
    if (!fs.existsSync(file)) {
      console.log(`${label}: could not be made (LibreOffice missing?)`);
      continue;
    }
    const rs = await runs(label, () => openAndWatch(file, marks, ['shown'], 1000));
    console.log(`${label} (${(fs.statSync(file).size / 1024).toFixed(0)} KiB, ${rs.length} run(s))`);
    console.log(`  first page shown       ${ms(pickAt(rs, 'shown')).padStart(9)}`);
    console.log(`  longest frame gap      ${ms(pickGap(rs)).padStart(9)}`);
  }

  // A 24-megapixel JPEG, against ImageMagick decoding it.
  const jpeg = path.join(dir, 'big.jpg');
  if (Number.isNaN(timed('convert', ['-size', '6000x4000', 'gradient:navy-orange', jpeg]))) {
    console.log('24 MP JPEG: ImageMagick could not write it');
  } else {
    const rs = await runs('24 MP JPEG', () => openAndWatch(jpeg, { shown: IMG_SHOWN }, ['shown']));
    const shown = pickAt(rs, 'shown');
    const floor = median(Array.from({ length: RUNS }, () => timed('convert', [jpeg, 'null:'])));
    console.log(`24 MP JPEG (6000×4000, ${(fs.statSync(jpeg).size / 1048576).toFixed(1)} MiB, ${rs.length} run(s))`);
    console.log(`  picture shown          ${ms(shown).padStart(9)}   convert decode ${ms(floor)} (${ratio(shown, floor)})`);
    console.log(`  longest frame gap      ${ms(pickGap(rs)).padStart(9)}`);
  }
  // A 4,000² Photoshop document: decoded in a worker, so the frame gap stays short.
  const psd = path.join(dir, 'big.psd');
  if (Number.isNaN(timed('convert', ['-size', '4000x4000', 'plasma:', psd]))) {
    console.log('4,000² PSD: ImageMagick could not write it');
  } else {
    const rs = await runs('4,000² PSD', () => openAndWatch(psd, { shown: IMG_SHOWN }, ['shown']));
    const shown = pickAt(rs, 'shown');
    const floor = median(Array.from({ length: RUNS }, () => timed('convert', [psd, 'null:'])));
    console.log(`4,000² PSD (${(fs.statSync(psd).size / 1048576).toFixed(1)} MiB, ${rs.length} run(s))`);
    console.log(`  picture shown          ${ms(shown).padStart(9)}   convert decode ${ms(floor)} (${ratio(shown, floor)})`);
    console.log(`  longest frame gap      ${ms(pickGap(rs)).padStart(9)}`);
  }
  // A 50 MB binary glTF: a grid of a million vertices, two million triangles.
  {
    const file = path.join(dir, 'grid.glb');
    fs.writeFileSync(file, gridGlb(1000));
    const label = '50 MB glTF';
    const rs = await runs(label, () => openAndWatch(file, { shown: MODEL_SHOWN }, ['shown'], 1000));
    console.log(`${label} (${(fs.statSync(file).size / 1048576).toFixed(1)} MiB, ${rs.length} run(s))`);
    console.log(`  first frame shown      ${ms(pickAt(rs, 'shown')).padStart(9)}`);
    console.log(`  longest frame gap      ${ms(pickGap(rs)).padStart(9)}`);
  }
  // A 2-hour video, played from the loopback responder: its first frame shown.
  const video = path.join(dir, 'two-hours.mp4');
  if (Number.isNaN(timed('ffmpeg', ['-loglevel', 'error', '-f', 'lavfi', '-i', 'testsrc=size=640x360:rate=2:duration=7200',
    '-c:v', 'libx264', '-preset', 'ultrafast', '-g', '20', '-pix_fmt', 'yuv420p', video]))) {
    console.log('2-hour video: ffmpeg could not write it');
  } else {
    const rs = await runs('2-hour video', () => openAndWatch(video, { frame: VIDEO_FRAME }, ['frame']));
    console.log(`2-hour video (640×360, ${(fs.statSync(video).size / 1048576).toFixed(1)} MiB, ${rs.length} run(s))`);
    console.log(`  first frame shown      ${ms(pickAt(rs, 'frame')).padStart(9)}`);
    console.log(`  longest frame gap      ${ms(pickGap(rs)).padStart(9)}`);
  }
  fs.rmSync(path.dirname(path.dirname(dir)), { recursive: true, force: true });
}

// A 300 KB Markdown document, dropped on a started program and given at
// launch: the first screen rendered, the whole document in (its last
// heading), the first code block coloured, idle (the end of the last frame
// gap over LONG_GAP ms, or the whole document if later) and the longest frame
// gap. The monitor keys its times to the wall clock, so a launch is timed
// from the program's exec; at launch the first screen is the trace's "first
// document frame", as the monitor starts only once the page answers.
const LONG_GAP = 50;
const MD_WHOLE = "document.querySelector('.pane.active .doc-shown .markdown-body #the-end')";
const MD_COLOURED = "document.querySelector('.pane.active .doc-shown .markdown-body pre code span[style]')";
const markdownMonitor = (settle) => `
  const marks = { rendered: () => ${MD_RENDERED}, whole: () => ${MD_WHOLE}, coloured: () => ${MD_COLOURED} };
  const epoch = () => performance.timeOrigin + performance.now();
  const b = window.__bench = { start: epoch(), at: {}, already: {}, maxGap: 0, lastLong: 0, done: false };
  for (const k in marks) if (marks[k]()) b.already[k] = true;
  let last = performance.now();
  const frame = () => {
    const now = performance.now();
    const gap = now - last;
    last = now;
    b.maxGap = Math.max(b.maxGap, gap);
    if (gap > ${LONG_GAP}) b.lastLong = epoch();
    for (const k in marks) if (!(k in b.at) && marks[k]()) b.at[k] = epoch();
    const reached = Object.keys(marks).map((k) => b.at[k]);
    if (reached.every((t) => t !== undefined) && epoch() > Math.max(...reached, b.lastLong) + ${settle}) {
      b.done = true;
      return;
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);`;

// The exec time of a process as epoch ms, from its start in clock ticks
// since boot (as the trace reckons it); ticks are 10 ms.
function execEpoch(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const ticks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
  const uptime = Number(fs.readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
  return Date.now() - uptime * 1000 + ticks * 10;
}

function traceAt(log, name) {
  const m = log.match(new RegExp(`kelvara trace +([\\d.]+) ms  ${name}$`, 'm'));
  return m ? Number(m[1]) : NaN;
}

async function markdownWatch(k, from, drop) {
  const settle = 3000;
  await k.script(`${markdownMonitor(settle)}
    if (arguments[0]) window.__KELVARA__.deliver({ event: 'drag-drop',
      payload: { kind: 'drop', paths: [arguments[0]], position: { x: 400, y: 300 } } });`, drop ?? null);
  const end = Date.now() + 120000;
  let b = null;
  while (Date.now() < end && !b?.done) {
    await sleep(250);
    try {
      b = await k.script('return window.__bench');
    } catch {
      /* the page was too busy to answer in time */
    }
  }
  if (!b) throw new Error('the monitor gave no answer');
  const at = {};
  for (const key of ['rendered', 'whole', 'coloured']) at[key] = b.already[key] ? NaN : (b.at[key] ?? NaN) - from(b);
  at.idle = Math.max(at.whole, (b.lastLong || 0) - from(b));
  return { at, maxGap: b.maxGap };
}

async function markdownFigures() {
  const dir = fs.mkdtempSync(path.join(newHome('kelvara-bench-files').files, 'markdown-'));
  const file = path.join(dir, 'handbook.md');
  fs.writeFileSync(file, markdownDocument(300000));
  const size = `${(fs.statSync(file).size / 1024).toFixed(0)} KiB`;
  console.log(`300 KB Markdown (${size}), median of ${RUNS} run(s) each; ${process.env.KELVARA_BIN}`);
  const drop = await runs('dropped', async () => {
    const k = await launch({ home: newHome('kelvara-bench-open') });
    try {
      await sleep(3000);
      return await markdownWatch(k, (b) => b.start, file);
    } finally {
      await k.close();
    }
  });
  const launched = await runs('at launch', async () => {
    const k = await launch({ home: newHome('kelvara-bench-open'), args: [file], env: { KELVARA_TRACE: '1' } });
    try {
      const exec = execEpoch(k.pid);
      const r = await markdownWatch(k, () => exec, null);
      const log = fs.readFileSync(path.join(k.home.run, 'program.log'), 'utf8');
      if (!Number.isFinite(r.at.rendered)) r.at.rendered = traceAt(log, 'first document frame');
      return r;
    } finally {
      await k.close();
    }
  });
  for (const [label, rs, gapNote] of [
    ['dropped on the started program', drop, ''],
    ['given at launch (from exec)', launched, '   (from the page answering)'],
  ]) {
    console.log(`${label} (${rs.length} run(s))`);
    console.log(`  first screen rendered  ${ms(pickAt(rs, 'rendered')).padStart(9)}`);
    console.log(`  whole document in      ${ms(pickAt(rs, 'whole')).padStart(9)}`);
    console.log(`  first block coloured   ${ms(pickAt(rs, 'coloured')).padStart(9)}`);
    console.log(`  idle                   ${ms(pickAt(rs, 'idle')).padStart(9)}   (no frame gap over ${LONG_GAP} ms after)`);
    console.log(`  longest frame gap      ${ms(pickGap(rs)).padStart(9)}${gapNote}`);
  }
  fs.rmSync(path.dirname(path.dirname(dir)), { recursive: true, force: true });
}

// Ctrl+A, then Ctrl+C, on a source file that is shown and coloured: the
// longest gap between frames from the keys to a settle time after them.
async function selectAllFigures(file) {
  const k = await launch({ home: newHome('kelvara-bench-open') });
  try {
    await sleep(3000);
    const marks = { shown: CODE_SHOWN, coloured: CODE_COLOURED };
    await dropAndWatch(k, viewerMonitor(marks, ['shown', 'coloured'], 500), file);
    await cpuIdle(k.pid);
    await k.script(`const b = window.__bench = { maxGap: 0, done: false };
      let last = performance.now();
      const end = last + 4000;
      const frame = () => {
        const now = performance.now();
        b.maxGap = Math.max(b.maxGap, now - last);
        last = now;
        if (now < end) requestAnimationFrame(frame); else b.done = true;
      };
      requestAnimationFrame(frame);`);
    await k.script(`document.querySelector('.pane.active .doc-shown .code-view')?.focus()`);
    const CONTROL = '\uE009'; // the WebDriver key code
    const pressed = Date.now();
    await k.driver.actions().keyDown(CONTROL).sendKeys('a').sendKeys('c').keyUp(CONTROL).perform();
    const keys = Date.now() - pressed;
    let b = null;
    while (!b?.done) {
      await sleep(250);
      try {
        b = await k.script('return window.__bench');
      } catch {
        /* busy */
      }
    }
    return { maxGap: b.maxGap, keys };
  } finally {
    await k.close();
  }
}

// JavaScript on one line of about `bytes` bytes, as a bundler writes it.
function oneLineSource(bytes) {
  const part = (i) => `function f${i}(a,b){var c=a+b*${i % 97};if(c>${i}){return "s${i}"+c}return[a,b,{k:${i},v:!0}]}`;
  const parts = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const p = part(i);
    parts.push(p);
    size += p.length + 1;
  }
  return parts.join(';');
}

async function longLineFigures() {
  const home = newHome('kelvara-bench-files');
  const dir = fs.mkdtempSync(path.join(home.files, 'long-'));
  const only = process.env.CASES ? new RegExp(process.env.CASES) : null;
  console.log(`long-line figures, median of ${RUNS} run(s) each; the request is a drop reported to the page`);
  const MB = 1 << 20;
  const shownAny = `${CODE_SHOWN} || document.querySelector('.pane.active .doc-shown pre.plain code')?.firstChild || document.querySelector('.pane.active .doc-shown .code-json-row')`;
  const cases = [
    ['1 MB one-line .js', 'one-1.js', () => oneLineSource(MB)],
    ['4 MB one-line .js', 'one-4.js', () => oneLineSource(4 * MB)],
    ['16 MB one-line .js', 'one-16.js', () => oneLineSource(16 * MB)],
    ['48 MB one-line .js', 'one-48.js', () => oneLineSource(48 * MB)],
    ['4 MB minified .js (lines of 20-200 KB)', 'min-4.js', () => {
      const out = [];
      for (let i = 0, size = 0; size < 4 * MB; i++) {
        const line = oneLineSource(20000 + ((i * 37) % 9) * 22000);
        out.push(line);
        size += line.length + 1;
      }
      return out.join('\n') + '\n';
    }],
    ['48 MB one-line text', 'one-48.txt', () => 'lorem ipsum dolor sit amet '.repeat(Math.ceil((48 * MB) / 27))],
    ['48 MB log', 'lines-48.log', () => 'lorem ipsum dolor sit amet, consectetur adipiscing elit\n'.repeat(Math.ceil((48 * MB) / 57))],
    ['48 MB one-line .json', 'one-48.json', () => {
      const rows = [];
      for (let i = 0, size = 0; size < 48 * MB; i++) {
        const row = `{"id":${i},"name":"item ${i}","tags":["a","b"],"ok":true}`;
        rows.push(row);
        size += row.length + 1;
      }
      return `[${rows.join(',')}]`;
    }],
  ];
  for (const [label, name, make] of cases) {
    if (only && !only.test(label)) continue;
    const file = path.join(dir, name);
    fs.writeFileSync(file, make());
    const rs = await runs(label, () => openAndWatch(file, { shown: shownAny }, ['shown'], 3000));
    console.log(`${label} (${(fs.statSync(file).size / MB).toFixed(1)} MiB, ${rs.length} run(s))`);
    console.log(`  shown                  ${ms(pickAt(rs, 'shown')).padStart(9)}`);
    console.log(`  longest frame gap      ${ms(pickGap(rs)).padStart(9)}   script round trip ${ms(median(rs.map((r) => r?.roundTrip ?? NaN)))}`);
    fs.rmSync(file, { force: true });
  }
  fs.rmSync(path.dirname(path.dirname(dir)), { recursive: true, force: true });
}

// Screen: each run spawns the program with a fresh HOME while a watcher
// grabs the screen every 50 ms; "shown" is the first grab that looks like the
// state the screen then holds for STABLE_MS, "painted" the first grab unlike
// the empty screen. Peers run in the same way, interleaved with kelvara; the
// first round is a warm-up and is not counted. PSS is the summed PSS of the
// program and its children once the screen holds still.
const STABLE_MS = Number(process.env.STABLE_MS || 3000);
const SCREEN_TIMEOUT_MS = 60000;
const tools = process.env.BENCH_TOOLS || path.join(here, '..', '..', 'build', 'bench');

function screenEnv(home) {
  const env = { ...process.env };
  for (const k of Object.keys(env)) {
    if (k.startsWith('XDG_') || k.startsWith('KELVARA_') || k === 'WAYLAND_DISPLAY' || k === 'GTK_THEME') delete env[k];
  }
  return { ...env, ...home.env, GDK_BACKEND: 'x11', NO_AT_BRIDGE: '1', LC_ALL: 'C.UTF-8' };
}

// idle: also the ms from the spawn until the tree's CPU goes quiet, and its PSS then.
async function screenRun(argv, { idle: wantIdle = false } = {}) {
  const home = newHome('kelvara-bench-screen');
  const watcher = spawn(path.join(tools, 'screen'), [String(STABLE_MS), String(SCREEN_TIMEOUT_MS)], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  let out = '';
  watcher.stdout.on('data', (d) => {
    out += d;
  });
  let proc = null;
  let pss = NaN;
  let idle = NaN;
  let watch = null;
  try {
    while (!out.includes('ready')) {
      if (watcher.exitCode !== null) throw new Error('the screen watcher did not start');
      await sleep(10);
    }
    const start = Date.now();
    proc = spawn(argv[0], argv.slice(1), { env: screenEnv(home), cwd: home.files, stdio: 'ignore' });
    // From the spawn, so work that ends while the screen is still held counts where it ended.
    watch = wantIdle ? cpuWatch(proc.pid) : null;
    // Sampled until the screen holds still: the peak.
    while (!/^painted /m.test(out) && watcher.exitCode === null) {
      pss = Math.max(Number.isFinite(pss) ? pss : 0, treePssKiB(proc.pid));
      await sleep(200);
    }
    await sleep(50);
    idle = treePssKiB(proc.pid);
    pss = Math.max(Number.isFinite(pss) ? pss : 0, idle);
    const m = out.match(/^painted (-?[\d.]+) shown (-?[\d.]+) text (-?[\d.]+)/m);
    if (!m) throw new Error('the screen watcher gave no answer');
    const at = (x) => (Number(x) > 0 ? Number(x) - start : NaN);
    const quiet = watch ? (await cpuIdle(proc.pid, watch)) - start : NaN;
    const quietPss = wantIdle ? treePssKiB(proc.pid) : NaN;
    return { painted: at(m[1]), shown: at(m[2]), text: at(m[3]), pss, idle, quiet, quietPss };
  } finally {
    watcher.kill('SIGKILL');
    watch?.stop();
    if (proc) {
      for (const p of descendantsOf(proc.pid)) {
        try {
          process.kill(p, 'SIGKILL');
        } catch {
          /* gone */
        }
      }
      proc.kill('SIGKILL');
    }
    await sleep(700); // the screen empties again
    fs.rmSync(home.root, { recursive: true, force: true });
  }
}

const installed = (bin) => spawnSync('sh', ['-c', `command -v ${bin}`]).status === 0;

async function screenFigures() {
  const kelvara = process.env.KELVARA_BIN;
  // Another build of the program, run in the same rounds: old and new side by side.
  const base = process.env.KELVARA_BASE || null;
  const home = newHome('kelvara-bench-files');
  const dir = fs.mkdtempSync(path.join(home.files, 'screen-'));
  const pdf = path.join(dir, 'pages-42.pdf');
  execFileSync('/usr/bin/python3', [path.join(here, 'make_pdf.py'), '42', pdf]);
  const jpeg = path.join(dir, 'big.jpg');
  execFileSync('convert', ['-size', '6000x4000', 'gradient:navy-orange', '-attenuate', '0.2', '+noise', 'Gaussian', '-quality', '90', jpeg]);
  const [log] = makeFiles(dir);
  const source = path.join(dir, 'module.py');
  fs.writeFileSync(source, pythonSource(1000000));
  const header = path.join(dir, 'channels.hpp');
  fs.writeFileSync(header, cppHeader(1000000));
  const markdown = path.join(dir, 'handbook.md');
  fs.writeFileSync(markdown, markdownDocument(300000));
  const office = officeFiles(dir);
  const bare = path.join(tools, 'bare');
  const only = process.env.CASES ? new RegExp(process.env.CASES) : null;
  const cases = [
    { label: 'window painted, no file', args: [], peer: 'bare WebKitGTK', peerArgv: fs.existsSync(bare) ? [bare] : null },
    { label: '42-page PDF, first page', args: [pdf], peer: 'evince', peerArgv: ['evince', pdf] },
    { label: '24 MP JPEG shown', args: [jpeg], peer: 'eog', peerArgv: ['eog', jpeg] },
    { label: '40 MB log, first screen', args: [log.file], peer: 'gnome-text-editor', peerArgv: ['gnome-text-editor', log.file] },
    { label: '1 MB Python, first screen', args: [source], peer: 'gnome-text-editor', peerArgv: ['gnome-text-editor', source] },
    { label: '1 MB C++ header', args: [header], peer: 'gnome-text-editor', peerArgv: ['gnome-text-editor', header], idle: true },
    // No desktop peer renders Markdown; the first screen of text is its figure.
    { label: '300 KB Markdown', args: [markdown], peer: '–', peerArgv: null, text: true },
    { label: '100-page docx, first page', args: [office.docx], peer: '–', peerArgv: null },
    { label: 'xlsx, 4 sheets', args: [office.xlsx], peer: 'gnumeric', peerArgv: ['gnumeric', office.xlsx] },
    { label: '8 MB SQLite, 42 tables', args: [office.db], peer: 'sqlitebrowser', peerArgv: ['sqlitebrowser', office.db] },
    { label: 'EPUB, first page', args: [office.epub], peer: 'foliate', peerArgv: ['foliate', office.epub] },
  ].filter((c) => c.args.every((a) => fs.existsSync(a)));
  if (only) cases.splice(0, cases.length, ...cases.filter((c) => only.test(c.label)));
  for (const c of cases) {
    if (c.peerArgv && c.peerArgv[0] !== bare && !installed(c.peerArgv[0])) c.peerArgv = null;
    c.k = [];
    c.b = [];
    c.p = [];
  }
  console.log(`screen figures: spawn to the state on screen (X framebuffer every 50 ms, held ${STABLE_MS} ms),`);
  console.log(`median of ${RUNS} run(s) after a warm-up, cases interleaved, fresh HOME each run; PSS summed over the process tree, when the screen holds still / peak`);
  const table = (rounds) => {
    const sec = (x) => (Number.isFinite(x) ? `${(x / 1000).toFixed(2)} s` : 'n/a');
    const pick = (rs, key) => median(rs.map((r) => r[key]));
    const pss = (rs) => (rs.length ? `${mib(pick(rs, 'idle'))} / ${mib(pick(rs, 'pss'))}` : 'n/a');
    console.log(`after ${rounds} counted round(s):`);
    console.log('| case | kelvara shown | peer | peer shown | ratio | kelvara painted | peer painted | PSS kelvara | PSS peer |');
    console.log('|---|---|---|---|---|---|---|---|---|');
    for (const c of cases) {
      const [ks, ps] = [pick(c.k, 'shown'), pick(c.p, 'shown')];
      const peer = c.peerArgv || c.peer === '–' ? c.peer : `${c.peer} (not installed)`;
      console.log(`| ${c.label} | ${sec(ks)} | ${peer} | ${sec(ps)} | ${ratio(ks, ps)} | ${sec(pick(c.k, 'painted'))} | ` +
        `${sec(pick(c.p, 'painted'))} | ${pss(c.k)} | ${pss(c.p)} |`);
      if (base) {
        const bs = pick(c.b, 'shown');
        console.log(`| ${c.label}, KELVARA_BASE | ${sec(bs)} | ${peer} | ${sec(ps)} | ${ratio(bs, ps)} | ` +
          `${sec(pick(c.b, 'painted'))} | ${sec(pick(c.p, 'painted'))} | ${pss(c.b)} | ${pss(c.p)} |`);
      }
    }
    // For a source: the first screen of text (half the detail of the held
    // screen), the held screen (coloured), CPU quiet and the PSS then.
    for (const c of cases.filter((c) => c.idle)) {
      const line = (rs) => rs.length
        ? `text ${sec(pick(rs, 'text'))}, coloured ${sec(pick(rs, 'shown'))}, CPU quiet ${sec(pick(rs, 'quiet'))}, PSS then ${mib(pick(rs, 'quietPss'))}`
        : 'n/a';
      console.log(`${c.label}: kelvara ${line(c.k)}; ${c.peer} ${line(c.p)}`);
      if (base) console.log(`${c.label}: KELVARA_BASE ${line(c.b)}`);
    }
    for (const c of cases.filter((c) => c.text)) {
      const line = (rs) => (rs.length ? `first screen of text ${sec(pick(rs, 'text'))}, held ${sec(pick(rs, 'shown'))}` : 'n/a');
      console.log(`${c.label}: kelvara ${line(c.k)}${base ? `; KELVARA_BASE ${line(c.b)}` : ''}`);
    }
  };
  for (let round = 0; round <= RUNS; round++) {
    for (const c of cases) {
      const runners = [['kelvara', [kelvara, ...c.args], c.k], [c.peer, c.peerArgv, c.p]];
      if (base) runners.splice(1, 0, ['KELVARA_BASE', [base, ...c.args], c.b]);
      for (const [who, argv, into] of runners) {
        if (!argv) continue;
        try {
          const r = await screenRun(argv, { idle: c.idle });
          if (round > 0) into.push(r);
        } catch (e) {
          console.log(`${c.label}, ${who}: run ${round} failed: ${e.message.split('\n')[0]}`);
        }
      }
    }
    if (round > 0) table(round);
  }
  fs.rmSync(home.root, { recursive: true, force: true });
}

// The office files of the screen and running figures: a 100-page docx and a
// long EPUB (make_books.py; the docx only where LibreOffice is), a 4-sheet
// xlsx and an 8 MB SQLite database of 42 tables (make_office.py), a slide deck.
function officeFiles(dir) {
  execFileSync('/usr/bin/python3', [path.join(here, 'make_books.py'), dir]);
  execFileSync('/usr/bin/python3', [path.join(here, 'make_office.py'), dir]);
  const deck = path.join(dir, 'deck.pptx');
  execFileSync('node', ['--input-type=module', '-', deck], { cwd: path.join(here, '../../page'), input: `
import { createRequire } from "node:module";
const PptxGenJS = createRequire(process.cwd() + "/package.json")("pptxgenjs");
const pres = new PptxGenJS();
for (let i = 0; i < 12; i++) {
  const s = pres.addSlide();
  s.addText("Slide " + (i + 1), { x: 0.5, y: 0.4, w: 9, h: 1, fontSize: 36, bold: true, color: "203060" });
  s.addText(["First point", "Second point", "Third point"].map((t) => ({ text: t, options: { bullet: true } })),
    { x: 0.8, y: 1.6, w: 8, h: 3, fontSize: 22 });
  s.addShape(pres.ShapeType.rect, { x: 6.5, y: 3.8, w: 2.5, h: 1.2, fill: { color: "E08030" } });
}
await pres.writeFile({ fileName: process.argv[2] });` });
  return {
    docx: path.join(dir, 'pages-100.docx'),
    epub: path.join(dir, 'long.epub'),
    xlsx: path.join(dir, 'sheets-4.xlsx'),
    db: path.join(dir, 'tables-42.db'),
    pptx: deck,
  };
}

// Running: a program already open (its start-up settled) is handed a file as
// a drop is reported to the page; the clock starts at that call in the page
// and stops at the screen's state, read as in "screen". Each round also
// spawns the bare WebKitGTK window and the program without a file, so the
// figures of a busy machine can be read against them.
async function runningRun(file, binary) {
  const home = newHome('kelvara-bench-running');
  const k = await launch({ home, binary });
  let watcher = null;
  try {
    await sleep(2500);
    watcher = spawn(path.join(tools, 'screen'), [String(STABLE_MS), String(SCREEN_TIMEOUT_MS)], {
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let out = '';
    watcher.stdout.on('data', (d) => {
      out += d;
    });
    while (!out.includes('ready')) {
      if (watcher.exitCode !== null) throw new Error('the screen watcher did not start');
      await sleep(10);
    }
    const start = await k.script(`const at = performance.timeOrigin + performance.now();
      window.__KELVARA__.deliver({ event: 'drag-drop',
        payload: { kind: 'drop', paths: [arguments[0]], position: { x: 400, y: 300 } } });
      return at;`, file);
    while (!/^painted /m.test(out) && watcher.exitCode === null) await sleep(100);
    const m = out.match(/^painted (-?[\d.]+) shown (-?[\d.]+) text (-?[\d.]+)/m);
    if (!m) throw new Error('the screen watcher gave no answer');
    const at = (x) => (Number(x) > 0 ? Number(x) - start : NaN);
    return { painted: at(m[1]), shown: at(m[2]), text: at(m[3]), pss: webProcessPss(k.pid) };
  } finally {
    watcher?.kill('SIGKILL');
    await k.close();
    await sleep(700);
  }
}

// The PDF, the picture and the office files the running and timeline cases drop.
function droppedFiles(dir) {
  const pdf = path.join(dir, 'pages-42.pdf');
  execFileSync('/usr/bin/python3', [path.join(here, 'make_pdf.py'), '42', pdf]);
  const jpeg = path.join(dir, 'big.jpg');
  execFileSync('convert', ['-size', '6000x4000', 'gradient:navy-orange', '-attenuate', '0.2', '+noise', 'Gaussian', '-quality', '90', jpeg]);
  const office = officeFiles(dir);
  return { pdf, jpeg, office };
}

async function runningFigures() {
  const home = newHome('kelvara-bench-files');
  const dir = fs.mkdtempSync(path.join(home.files, 'running-'));
  const { pdf, jpeg, office } = droppedFiles(dir);
  const [, text] = makeFiles(dir);
  const source = path.join(dir, 'module.py');
  fs.writeFileSync(source, pythonSource(100000));
  const only = process.env.CASES ? new RegExp(process.env.CASES) : null;
  const cases = [
    { label: '42-page PDF, first page', file: pdf, target: 250 },
    { label: '24 MP JPEG', file: jpeg, target: 250 },
    { label: '100-page docx, first page', file: office.docx, target: 250 },
    { label: 'xlsx, 4 sheets', file: office.xlsx, target: 250 },
    { label: '8 MB SQLite, 42 tables', file: office.db, target: 250 },
    { label: 'EPUB, first page', file: office.epub, target: 250 },
    { label: 'slide deck', file: office.pptx, target: 250 },
    { label: '1 MB text', file: text.file, target: 100 },
    { label: '100 KB Python, first screen of text', file: source, target: 100, text: true },
  ].filter((c) => fs.existsSync(c.file) && (!only || only.test(c.label)));
  const bare = path.join(tools, 'bare');
  // Another build of the program, run in the same rounds: old and new side by side.
  const base = process.env.KELVARA_BASE || null;
  const gauge = { bare: [], empty: [] };
  for (const c of cases) {
    c.rs = [];
    c.bs = [];
  }
  console.log(`running figures: a drop in a window already open to the state on screen (X framebuffer every 50 ms, held ${STABLE_MS} ms),`);
  console.log(`median of ${RUNS} run(s) after a warm-up, cases interleaved with the bare window and the program's empty window at launch`);
  const table = (rounds) => {
    const pick = (rs, key) => median(rs.map((r) => r[key]));
    const b = pick(gauge.bare, 'shown');
    console.log(`after ${rounds} counted round(s): bare WebKitGTK window at launch ${ms(b)}, kelvara's empty window ${ms(pick(gauge.empty, 'shown'))} (${ratio(pick(gauge.empty, 'shown'), b)})`);
    console.log('| case | painted | shown | first screen of text | target | shown / bare launch | web PSS |');
    console.log('|---|---|---|---|---|---|---|');
    const row = (label, rs, target, text) => {
      const shown = pick(rs, text ? 'text' : 'shown');
      console.log(`| ${label} | ${ms(pick(rs, 'painted'))} | ${ms(pick(rs, 'shown'))} | ${ms(pick(rs, 'text'))} | ` +
        `${target} ms${shown <= target ? '' : ' (over)'} | ${ratio(shown, b)} | ${mib(pick(rs, 'pss'))} |`);
    };
    for (const c of cases) {
      row(c.label, c.rs, c.target, c.text);
      if (base) row(`${c.label}, KELVARA_BASE`, c.bs, c.target, c.text);
    }
  };
  for (let round = 0; round <= RUNS; round++) {
    for (const [into, argv] of [[gauge.bare, fs.existsSync(bare) ? [bare] : null], [gauge.empty, [process.env.KELVARA_BIN]]]) {
      if (!argv) continue;
      try {
        const r = await screenRun(argv);
        if (round > 0) into.push(r);
      } catch (e) {
        console.log(`${argv[0]}: run ${round} failed: ${e.message.split('\n')[0]}`);
      }
    }
    for (const c of cases) {
      for (const [binary, into] of [[process.env.KELVARA_BIN, c.rs], [base, c.bs]]) {
        if (!binary) continue;
        try {
          const r = await runningRun(c.file, binary);
          if (round > 0) into.push(r);
        } catch (e) {
          console.log(`${c.label}: run ${round} failed: ${e.message.split('\n')[0]}`);
        }
      }
    }
    if (round > 0) table(round);
  }
  fs.rmSync(home.root, { recursive: true, force: true });
}

// Timeline: the shell's trace (KELVARA_TRACE=1) of each case of "running",
// given at launch and then dropped in a running window (marked "drop" in the
// page just before); the lines from the program's log as they stand.
async function timelineFigures() {
  const home = newHome('kelvara-bench-files');
  const dir = fs.mkdtempSync(path.join(home.files, 'timeline-'));
  const { pdf, jpeg, office } = droppedFiles(dir);
  const only = process.env.CASES ? new RegExp(process.env.CASES) : null;
  const files = [pdf, jpeg, office.docx, office.xlsx, office.db, office.epub, office.pptx]
    .filter((f) => fs.existsSync(f) && (!only || only.test(path.basename(f))));
  const traced = (log) =>
    fs.readFileSync(log, 'utf8').split('\n').filter((l) => l.startsWith('kelvara trace') && !/ served /.test(l));
  for (const file of files) {
    for (const at of ['launch', 'running']) {
      const k = await launch({ home: newHome('kelvara-bench-timeline'), env: { KELVARA_TRACE: '1' }, args: at === 'launch' ? [file] : [] });
      try {
        await sleep(at === 'launch' ? 5000 : 3000);
        if (at === 'running') {
          await k.script(`performance.mark('kelvara:drop');
            window.__KELVARA__.deliver({ event: 'drag-drop',
              payload: { kind: 'drop', paths: [arguments[0]], position: { x: 400, y: 300 } } });`, file);
          await sleep(4000);
        }
        console.log(`${path.basename(file)}, ${at}:`);
        for (const l of traced(path.join(k.home.run, 'program.log'))) console.log(`  ${l.slice('kelvara trace'.length).trim()}`);
      } finally {
        await k.close();
      }
    }
  }
  fs.rmSync(home.root, { recursive: true, force: true });
}

// Sheets and data: a 1 M-row CSV, a 100 MB SQLite database with a 1 M-row
// table, a 1 M-row Parquet file and a 15 MB workbook; the time to the first
// rows in the grid, to the whole (the counts in the status bar) and the
// longest gap between frames meanwhile.
const SHEET_ROWS =
  "[...document.querySelectorAll('.pane.active .doc-shown .sheet-canvas > .sheet-row .sheet-cell')].some((c) => c.textContent)";
const SHEET_DONE = "/\\d rows? × /.test(document.querySelector('.statusbar')?.textContent || '')";
const DATA_DONE = `${SHEET_ROWS} && /\\d rows?/.test(document.querySelector('.statusbar')?.textContent || '')`;

function makeSheetFiles(dir, want) {
  const csv = path.join(dir, 'million.csv');
  if (want('1 M-row CSV')) execFileSync('/usr/bin/python3', ['-c', `import sys
with open(sys.argv[1], 'w') as f:
    f.write('id,name,price,day,ok,city,code,n,note,share\\n')
    f.writelines(f'{i},"Name {i}",{i % 97 + 0.75},2024-05-{i % 28 + 1:02},{"TRUE" if i % 2 else "FALSE"},Berlin,X{i},{i % 13},"some, quoted ""text"" here",{i % 100}%\\n' for i in range(10**6))`, csv]);
  const db = path.join(dir, 'big.db');
  fs.rmSync(db, { force: true });
  if (want('100 MB SQLite, 1 M rows')) execFileSync('sqlite3', [db], { input: `CREATE TABLE t (n INTEGER, label TEXT, value REAL);
WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 1000000)
INSERT INTO t SELECT n, printf('label %d %.70c', n, 'x'), n * 0.5 FROM r;` });
  const parquet = path.join(dir, 'million.parquet');
  if (want('1 M-row Parquet')) execFileSync('node', ['--input-type=module', '-', parquet], { cwd: path.join(here, '../../page'), input: `
import { writeFileSync } from "node:fs";
import { parquetWriteBuffer } from "hyparquet-writer";
const n = 1000000;
const ids = Int32Array.from({ length: n }, (_, i) => i);
writeFileSync(process.argv[2], new Uint8Array(parquetWriteBuffer({ columnData: [
  { name: "id", data: ids, type: "INT32" },
  { name: "name", data: Array.from(ids, (i) => "name " + i), type: "STRING" },
  { name: "value", data: Float64Array.from(ids, (i) => i * 1.5), type: "DOUBLE" },
  { name: "ok", data: Array.from(ids, (i) => i % 2 === 0), type: "BOOLEAN" },
] })));` });
  const xlsx = path.join(dir, 'big.xlsx');
  if (want('15 MB xlsx')) execFileSync('/usr/bin/python3', ['-c', `import sys, openpyxl
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("Data")
for i in range(300000):
    ws.append([i, f"Name {i}", i * 1.5, "Berlin", i % 7, f"X{i}", True, i % 13, "text", i / 3])
wb.save(sys.argv[1])`, xlsx]);
  return [
    { label: '1 M-row CSV', file: csv, done: SHEET_DONE },
    { label: '100 MB SQLite, 1 M rows', file: db, done: DATA_DONE },
    { label: '1 M-row Parquet', file: parquet, done: DATA_DONE },
    { label: '15 MB xlsx', file: xlsx, done: SHEET_DONE },
  ].filter((c) => want(c.label));
}

async function sheetFigures() {
  const dir = fs.mkdtempSync(path.join(newHome('kelvara-bench-files').files, 'sheets-'));
  const only = process.env.CASES ? new RegExp(process.env.CASES) : null;
  console.log(`sheet figures, median of ${RUNS} run(s) each; the request is a drop reported to the page`);
  for (const c of makeSheetFiles(dir, (label) => !only || only.test(label))) {
    const rs = await runs(c.label, () => openAndWatch(c.file, { rows: SHEET_ROWS, done: c.done }, ['rows', 'done']));
    console.log(`${c.label} (${(fs.statSync(c.file).size / 1048576).toFixed(1)} MiB, ${rs.length} run(s))`);
    console.log(`  first rows shown       ${ms(pickAt(rs, 'rows')).padStart(9)}`);
    console.log(`  complete               ${ms(pickAt(rs, 'done')).padStart(9)}`);
    console.log(`  longest frame gap      ${ms(pickGap(rs)).padStart(9)}`);
  }
  fs.rmSync(path.dirname(path.dirname(dir)), { recursive: true, force: true });
}

// Shows a, scrolls it, shows b, then a again: ms until a is on screen at its
// place again, and the web process's PSS with both kept.
async function switchBackRun(a, b) {
  const k = await launch({ home: newHome('kelvara-bench-open') });
  const shownAt = (file) =>
    `(() => { const p = document.querySelector('.pane.active .page');
      return document.querySelector('.headerbar-title .title')?.title === ${JSON.stringify(file)}
        && !!p.querySelector('.doc-shown .code-line') && p.scrollTop; })()`;
  try {
    await sleep(3000);
    await dropAndWatch(k, viewerMonitor({ shown: CODE_SHOWN }, ['shown'], 500), a);
    await k.script("document.querySelector('.pane.active .page').scrollTop = 4000");
    await sleep(500);
    await dropAndWatch(k, viewerMonitor({ shown: CODE_SHOWN }, ['shown'], 500), b);
    const back = await dropAndWatch(k, viewerMonitor({ back: `${shownAt(a)} >= 3999` }, ['back'], 200), a);
    return { back: back?.at?.back, pss: webProcessPss(k.pid) };
  } finally {
    await k.close();
  }
}

if (MODE === 'switch') {
  const dir = fs.mkdtempSync(path.join(newHome('kelvara-bench-files').files, 'switch-'));
  const a = path.join(dir, 'first.py');
  const b = path.join(dir, 'second.py');
  fs.writeFileSync(a, pythonSource(300000));
  fs.writeFileSync(b, pythonSource(300000));
  const rs = await runs('switch back', () => switchBackRun(a, b));
  console.log(`300 KB Python, shown again after another (${rs.length} run(s))`);
  console.log(`  back at its place      ${ms(median(rs.map((r) => r.back ?? NaN))).padStart(9)}   PSS ${mib(median(rs.map((r) => r.pss)))}`);
  fs.rmSync(path.dirname(path.dirname(dir)), { recursive: true, force: true });
} else if (MODE === 'screen') await screenFigures();
else if (MODE === 'running') await runningFigures();
else if (MODE === 'timeline') await timelineFigures();
else if (MODE === 'viewers') await viewerFigures();
else if (MODE === 'markdown') await markdownFigures();
else if (MODE === 'code') {
  const dir = fs.mkdtempSync(path.join(newHome('kelvara-bench-files').files, 'code-'));
  console.log(`source figures, median of ${RUNS} run(s) each; the request is a drop reported to the page`);
  await codeFigures(dir);
  fs.rmSync(path.dirname(path.dirname(dir)), { recursive: true, force: true });
}
else if (MODE === 'long') await longLineFigures();
else if (MODE === 'sheets') await sheetFigures();
else if (MODE === 'select') {
  const dir = fs.mkdtempSync(path.join(newHome('kelvara-bench-files').files, 'select-'));
  const file = path.join(dir, '1mb.py');
  fs.writeFileSync(file, pythonSource(1000000));
  const sel = await runs('Ctrl+A', () => selectAllFigures(file));
  console.log(`1 MB Python, Ctrl+A then Ctrl+C (${sel.length} run(s))`);
  console.log(`  longest frame gap      ${ms(median(sel.map((r) => r.maxGap))).padStart(9)}   keys sent in ${ms(median(sel.map((r) => r.keys)))}`);
  fs.rmSync(path.dirname(path.dirname(dir)), { recursive: true, force: true });
}
else await textFigures();
