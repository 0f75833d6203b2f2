// Large containers: a zip with a 950 MB member and a 1 GB gzip stream (both
// zeros, generated in a temporary folder), opened in the real program; for
// each, the time until it is listed, the time a click on the member takes
// to be answered (opened or refused), and the peak resident size of the web
// process meanwhile. Run under Xvfb with KELVARA_BIN set. Prints figures;
// never fails.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, newHome, sleep, webProcessRss } from '../../tests/e2e/lib/harness.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const maker = path.join(here, '..', '..', 'tests', 'fixtures', 'containers', 'hostile.py');

const CASES = [
  { label: '950 MB zip member', file: 'large.zip', member: 'zeros.bin' },
  { label: '1 GB gzip stream', file: 'zeros.bin.gz', member: 'zeros.bin' },
];

// Polls fn every 50 ms while noting the web process's peak size; null after limit ms.
async function watch(k, fn, limit, peak) {
  const start = Date.now();
  while (Date.now() - start < limit) {
    peak.rss = Math.max(peak.rss, webProcessRss(k.pid));
    try {
      if (await fn()) return Date.now() - start;
    } catch {
      // The page is busy: keep watching.
    }
    await sleep(50);
  }
  return null;
}

const mb = (bytes) => `${Math.round(bytes / 2 ** 20)} MB`;
const seconds = (ms) => (ms === null ? 'did not finish' : `${(ms / 1000).toFixed(2)} s`);

async function run() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvara-bench-containers-'));
  try {
    const made = Date.now();
    execFileSync('python3', [maker, work, '--wide', '0', '--member-mb', '950', '--gzip-mb', '1024']);
    console.log(`fixtures made in ${seconds(Date.now() - made)}`);
    for (const c of CASES) {
      const home = newHome('kelvara-bench');
      const file = path.join(work, c.file);
      const k = await launch({ home, args: [file] });
      try {
        const peak = { rss: 0 };
        const rowsScript = `return [...document.querySelectorAll('.archive-name')].map((b) => b.textContent)`;
        const listed = await watch(k, async () => (await k.script(rowsScript)).includes(c.member), 300000, peak);
        const clicked = Date.now();
        await k.script(
          `const b = [...document.querySelectorAll('.archive-name')].find((b) => b.textContent === arguments[0]); if (b) b.click(); return 1`,
          c.member,
        );
        const answered = await watch(
          k,
          async () =>
            k.script(
              `return !!document.querySelector('.archive-problem') || (document.querySelector('.headerbar-title .title')?.title ?? '').endsWith(arguments[0])`,
              c.member,
            ),
          300000,
          peak,
        );
        const outcome = await k.script(`return document.querySelector('.archive-problem')?.textContent ?? 'opened'`).catch(() => '?');
        console.log(
          `${c.label}: listed in ${seconds(listed)}; member answered in ${seconds(answered === null ? null : Date.now() - clicked)} (${outcome}); web process peak ${mb(peak.rss)}`,
        );
      } finally {
        await k.close();
      }
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

run().catch((e) => console.log(`bench stopped: ${e?.message ?? e}`));
