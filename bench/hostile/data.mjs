// Large data documents, made in a temporary folder: a 48 MB one-line JSON, 5
// million short lines, 48 MB of long integers and a 20 M-triangle STL. Each is
// dropped on a fresh window; printed are the longest wait for a trivial script
// call while it opens (the page held), the time until the page answered again
// for good, the time until the document showed (text: its line count in the
// status bar; JSON: its tree too), for JSON the time a folded branch (or the
// more button) took to show its children, and the web process's peak
// resident size.
// Prints figures; never fails.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, newHome, sleep, webProcessRss } from '../../tests/e2e/lib/harness.js';

const SETTLE_MS = 5000;
const WATCH_MS = 120000;

function writeChunks(file, total, chunk) {
  const fd = fs.openSync(file, 'w');
  try {
    for (let written = 0; written < total; ) {
      const part = chunk(written);
      fs.writeSync(fd, part);
      written += part.length;
    }
  } finally {
    fs.closeSync(fd);
  }
}

const LINES_SHOWN = `return /\\d lines?/.test(document.querySelector('.statusbar')?.textContent ?? '')`;
const TREE_SHOWN = `${LINES_SHOWN} && !!document.querySelector('.pane.active .code-json-row')`;
// Unfolds the first folded branch, or presses the first more button; answers the rows shown before.
const UNFOLD = `const rows = document.querySelectorAll('.pane.active .code-json-row').length;
  const button = document.querySelector('.pane.active [aria-expanded=false] > .code-json-branch > .code-json-caret:not(:disabled)')
    ?? document.querySelector('.pane.active .code-json-more');
  button?.click();
  return button ? rows : -1;`;
const ROWS = `return document.querySelectorAll('.pane.active .code-json-row').length`;

const CASES = [
  ['48 MB one-line JSON', 'one-line.json', (file) => {
    const record = JSON.stringify({ id: 123456, name: 'a record of the long line', tags: ['x', 'y'], value: 1.5 });
    const target = 48 << 20;
    const body = Array(Math.floor(target / (record.length + 1))).fill(record).join(',');
    fs.writeFileSync(file, `[${body}]`);
  }, TREE_SHOWN],
  ['5 million short lines', 'lines.txt', (file) => {
    const block = Array.from({ length: 100000 }, (_, i) => `line ${i % 1000}`).join('\n') + '\n';
    writeChunks(file, 50 * block.length, () => Buffer.from(block));
  }, LINES_SHOWN],
  ['48 MB of long integers', 'integers.json', (file) => {
    const row = Array.from({ length: 1000 }, (_, i) => `${123456789012345678901234567n + BigInt(i)}`).join(',\n');
    const target = 48 << 20;
    const parts = [];
    for (let size = 0; size < target; size += row.length + 2) parts.push(row);
    fs.writeFileSync(file, `[${parts.join(',\n')}]`);
  }, TREE_SHOWN],
  ['20 M-triangle STL', 'triangles.stl', (file) => {
    const triangles = 20_000_000;
    const head = Buffer.alloc(84);
    head.writeUInt32LE(triangles, 80);
    const per = 100000;
    const block = Buffer.alloc(per * 50);
    for (let t = 0; t < per; t++) {
      const at = t * 50;
      for (let v = 0; v < 3; v++) {
        block.writeFloatLE(t % 1000, at + 12 + v * 12);
        block.writeFloatLE(Math.floor(t / 1000) + (v === 1 ? 1 : 0), at + 16 + v * 12);
        block.writeFloatLE(v === 2 ? 1 : 0, at + 20 + v * 12);
      }
    }
    let first = true;
    writeChunks(file, 84 + triangles * 50, () => {
      if (first) return ((first = false), head);
      return block;
    });
  }],
];

async function measure(label, file, shownScript) {
  let k;
  try {
    k = await launch({ home: newHome('kelvara-bench-hostile') });
    await k.script('return 1');
    let peak = webProcessRss(k.pid);
    let stop = false;
    const sampler = (async () => {
      while (!stop) {
        peak = Math.max(peak, webProcessRss(k.pid));
        await sleep(100);
      }
    })();
    const start = Date.now();
    await k.script(`window.__KELVARA__.deliver({ event: 'drag-drop',
      payload: { kind: 'drop', paths: arguments[0], position: { x: 400, y: 300 } } })`, [file]);
    let longest = 0;
    let lastSlow = start;
    let shown = shownScript ? null : undefined;
    while (Date.now() - start < WATCH_MS && (Date.now() - lastSlow < SETTLE_MS || shown === null)) {
      const before = Date.now();
      try {
        await k.script('return 1');
        if (shown === null && (await k.script(shownScript))) shown = Date.now() - start;
      } catch {
        longest = Math.max(longest, Date.now() - before);
        break;
      }
      const took = Date.now() - before;
      longest = Math.max(longest, took);
      if (took > 200) lastSlow = Date.now();
      await sleep(50);
    }
    let unfolded = '';
    if (shownScript === TREE_SHOWN && shown) {
      const before = Date.now();
      const rows = await k.script(UNFOLD);
      while (rows >= 0 && Date.now() - before < 30000 && (await k.script(ROWS)) <= rows) await sleep(20);
      unfolded = rows < 0 ? '; nothing to unfold' : `; unfolded after ${Date.now() - before} ms`;
    }
    stop = true;
    await sampler;
    const answered = lastSlow - start;
    console.log(`${label.padEnd(24)} longest wait ${String(longest).padStart(6)} ms; answering again after ${String(answered).padStart(6)} ms; shown after ${String(shown ?? '-').padStart(6)} ms${unfolded}; web process peak ${Math.round(peak / 2 ** 20)} MB`);
  } catch (error) {
    console.log(`${label.padEnd(24)} could not be measured: ${error.message}`);
  } finally {
    await k?.close().catch(() => undefined);
  }
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvara-hostile-data-'));
try {
  for (const [label, name, make, shownScript] of CASES) {
    if (process.env.CASES && !new RegExp(process.env.CASES, 'i').test(label)) continue;
    const file = path.join(dir, name);
    try {
      make(file);
    } catch (error) {
      console.log(`${label.padEnd(24)} could not be made: ${error.message}`);
      continue;
    }
    await measure(label, file, shownScript);
    fs.rmSync(file, { force: true });
  }
} finally {
  fs.rmSync(dir, { recursive: true, force: true });
}
