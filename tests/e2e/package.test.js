// The Debian package as a user gets it: built with cpack, unpacked into a
// throw-away root, and its program started on a file.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { binaryPath, launch, newHome, removeProfile } from './lib/harness.js';
import { have, writeText } from './lib/fixtures.js';
import { waitForPane } from './lib/page.js';

const build = path.dirname(binaryPath());
const ready = have('cpack') && have('dpkg-deb') && fs.existsSync(path.join(build, 'CPackConfig.cmake'));

test('the installed program from the .deb opens a file', { timeout: 300000, skip: !ready && 'no cpack or dpkg-deb' }, async () => {
  const home = newHome('kelvara-package');
  const out = path.join(home.root, 'package');
  execFileSync('cpack', ['--config', path.join(build, 'CPackConfig.cmake'), '-G', 'DEB', '-B', out], { stdio: 'ignore' });
  const deb = fs.readdirSync(out).find((f) => f.endsWith('.deb'));
  const root = path.join(home.root, 'root');
  execFileSync('dpkg', ['-x', path.join(out, deb), root]);
  const installed = path.join(root, 'usr/bin/kelvara');
  assert.ok(fs.statSync(installed).mode & 0o111, 'the program is executable');
  const entry = fs.readFileSync(path.join(root, 'usr/share/applications/kelvara.desktop'), 'utf8');
  assert.match(entry, /^Exec=kelvara %F$/m);

  const file = writeText(home.files, 'from-package.txt', 'Installed from the package.\n');
  let k;
  try {
    k = await launch({ home, args: [file], binary: installed });
    await waitForPane(k, (t) => t.includes('Installed from the package.'), 'the file in the installed program');
  } finally {
    if (k) await k.close();
    else removeProfile(home.root);
  }
});
