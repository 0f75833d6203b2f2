// Runs the python helpers under fixtures/ (they import gi, so /usr/bin/python3).
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { sleep, waitFor } from './harness.js';

const fixtures = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'fixtures');

export async function startHelper(script, args, env = process.env) {
  const proc = spawn('/usr/bin/python3', [path.join(fixtures, script), ...args.map(String)], {
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const lines = [];
  let stderr = '';
  let buf = '';
  proc.stdout.on('data', (d) => {
    buf += d;
    let i;
    while ((i = buf.indexOf('\n')) >= 0) {
      lines.push(buf.slice(0, i));
      buf = buf.slice(i + 1);
    }
  });
  proc.stderr.on('data', (d) => {
    stderr += d;
  });
  const helper = {
    proc,
    lines,
    get stderr() {
      return stderr;
    },
    async stop() {
      if (proc.exitCode === null && proc.signalCode === null) {
        proc.kill('SIGTERM');
        for (let i = 0; i < 40 && proc.exitCode === null && proc.signalCode === null; i++) await sleep(50);
      }
    },
  };
  try {
    await waitFor(() => lines.includes('ready') || proc.exitCode !== null, `${script} to start`);
    if (!lines.includes('ready')) throw new Error(`${script} ended: ${stderr}`);
  } catch (e) {
    await helper.stop();
    throw e;
  }
  return helper;
}
