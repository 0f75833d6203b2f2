// Opens the files a maker writes into a scratch folder at launch and takes
// each one's figures in turn, shown from the sidebar. Never fails.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, newHome } from '../../../tests/e2e/lib/harness.js';

export async function showEach(makeFiles, figures) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvara-hostile-'));
  try {
    const files = makeFiles(dir);
    const k = await launch({ home: newHome('kelvara-bench'), args: Object.values(files) });
    try {
      for (const [name, file] of Object.entries(files)) await figures(k, name, file);
    } finally {
      await k.close();
    }
  } catch (error) {
    console.log(`The benchmark stopped: ${error.message}`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
