// Started by fresh_root.sh: opens a PDF and an mp4 in the program installed
// in the fresh root and waits until each is shown. Exits non-zero when one
// is not.
//   node fresh_root.mjs PROGRAM
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch, newHome, waitFor } from '../e2e/lib/harness.js';
import { statusText, showDocument } from '../e2e/lib/page.js';

const [program] = process.argv.slice(2);
const here = path.dirname(new URL(import.meta.url).pathname);
const home = newHome('kelvara-fresh');
const pdf = path.join(home.files, 'chapters.pdf');
execFileSync('python3', [path.join(here, '../e2e/fixtures/make_pdf.py'), pdf, 'https://example.invalid/']);
const clip = path.join(home.files, 'clip.mp4');
execFileSync('ffmpeg', ['-loglevel', 'error', '-f', 'lavfi', '-i', 'testsrc=size=320x180:rate=25:duration=2',
  '-pix_fmt', 'yuv420p', '-c:v', 'libx264', clip], { timeout: 60000 });

let k;
let failed = false;
try {
  const started = Date.now();
  k = await launch({ home, args: [pdf, clip], binary: program });
  console.log(`fresh root: program ready in ${Date.now() - started} ms`);
  const checks = [
    ['PDF', pdf, () => k.script('return document.querySelector(".pdf-count")?.textContent === "1 of 3"')],
    ['mp4', clip, async () => ((await statusText(k)) ?? '').includes('320 × 180')],
  ];
  for (const [what, file, shown] of checks) {
    try {
      await showDocument(k, file, { timeout: 30000 });
      await waitFor(shown, `the ${what} to be shown`, { timeout: 30000 });
      console.log(`fresh root: the ${what} is shown`);
    } catch (e) {
      failed = true;
      console.log(`fresh root: the ${what} is not shown: ${e.message}`);
    }
  }
} catch (e) {
  failed = true;
  console.log(`fresh root: the program did not start: ${e.message}`);
} finally {
  if (failed) {
    const log = path.join(home.run, 'program.log');
    if (fs.existsSync(log)) console.log(fs.readFileSync(log, 'utf8').split('\n').slice(-30).join('\n'));
  }
  await k?.close();
}
process.exit(failed ? 1 : 0);
