// The page's settings kept by the shell: two running copies on one home, and
// settings an earlier version left in the web view's own storage.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { launch, newHome, removeProfile, waitFor } from './lib/harness.js';
import { waitForPane } from './lib/page.js';

const T = { timeout: 240000 };

const DIM = { style: 'gnome', scheme: 'dim', accent: 'green' };
const settingsFile = (home) => path.join(home.data, 'com.dornwick.kelvara', 'page-settings.json');

// A second copy on the same home keeps its launcher, pid and logs apart.
function sameHome(home, name) {
  const run = path.join(home.root, name);
  fs.mkdirSync(run);
  return { ...home, run };
}

const mounted = (k) => waitFor(() => k.setting('preview.session'), 'the frame to store its session');

async function quit(k) {
  await k.fire('quit_app');
  assert.equal(await k.waitForExit(), 0, k.logs());
  await k.close({ keepHome: true });
}

// The look on the root element as the pre-paint script left it.
const look = (k) =>
  k.script(`const d = document.documentElement.dataset;
    return { style: d.style, scheme: d.scheme, accent: d.accent };`);

describe('two copies on one home', T, () => {
  test('every key either copy writes is there at the next start; each sees its own at once', T, async () => {
    const home = newHome('kelvara-settings');
    const copies = [];
    try {
      const a = await launch({ home });
      copies.push(a);
      await mounted(a);
      const b = await launch({ home: sameHome(home, 'run-b') });
      copies.push(b);
      await mounted(b);
      // Written as the page writes, without waiting, back and forth.
      for (let i = 0; i < 5; i++) {
        for (const [k, name] of [[a, 'a'], [b, 'b']]) {
          const seen = await k.script(
            `window.__KELVARA__.settings.set(arguments[0], arguments[1]).catch(() => {});
             return window.__KELVARA__.settings.get(arguments[0]);`,
            `preview.${name}${i}`,
            String(i),
          );
          assert.equal(seen, String(i), `copy ${name} reads its own write ${i}`);
        }
      }
      assert.equal(await b.storeSetting('preview.appearance', JSON.stringify(DIM)), true);
      await quit(a);
      await quit(b);
      copies.length = 0;

      const c = await launch({ home: sameHome(home, 'run-c') });
      copies.push(c);
      const keys = ['a', 'b'].flatMap((n) => [0, 1, 2, 3, 4].map((i) => `preview.${n}${i}`));
      const found = await c.script('return arguments[0].map((key) => window.__KELVARA__.settings.get(key))', keys);
      assert.deepEqual(found, keys.map((key) => key.slice(-1)));
      assert.deepEqual(await look(c), DIM);
      const file = JSON.parse(fs.readFileSync(settingsFile(home), 'utf8'));
      assert.deepEqual(JSON.parse(file['preview.appearance']), DIM);
    } finally {
      for (const k of copies) await k.close({ keepHome: true });
      removeProfile(home.root);
    }
  });
});

describe('one copy', T, () => {
  test('a reload and a new window start from what the page wrote just before', T, async () => {
    const k = await launch();
    try {
      await mounted(k);
      await k.script(`const s = window.__KELVARA__.settings;
        s.set('preview.appearance', arguments[0]).catch(() => {});
        s.set('preview.marker', 'before the reload').catch(() => {});
        window.__e2eOld = 1; location.reload();`, JSON.stringify(DIM));
      await waitFor(() => k.script('return window.__e2eOld === undefined'), 'the reload');
      await k.waitForPage();
      assert.deepEqual(await look(k), DIM);
      assert.equal(await k.setting('preview.marker'), 'before the reload');

      await k.script(`window.__KELVARA__.settings.set('preview.pop.pop-1', '"/x.txt"').catch(() => {});
        window.__KELVARA__.invoke('plugin:webview|create_webview_window',
          { label: 'pop-1', url: '/', title: 'x', width: 640, height: 520, minWidth: 400, minHeight: 300 }).catch(() => {});`);
      await k.switchToLabel('pop-1');
      assert.equal(await k.setting('preview.pop.pop-1'), '"/x.txt"');
      assert.deepEqual(await look(k), DIM);
    } finally {
      await k.close();
    }
  });
});

describe('settings an earlier version kept in the web view', T, () => {
  test('the look and the session come over and leave the old storage', T, async () => {
    const home = newHome('kelvara-settings');
    const notes = path.join(home.files, 'notes.txt');
    fs.writeFileSync(notes, 'Notes kept from before.\n');
    const old = {
      'preview.appearance': JSON.stringify(DIM),
      'preview.session': JSON.stringify({ paths: [notes], pins: [], groups: [] }),
    };
    let k;
    try {
      // An earlier version's profile: its settings in localStorage, no settings file.
      k = await launch({ home });
      await mounted(k);
      await k.script(`for (const [key, text] of Object.entries(arguments[0])) localStorage.setItem(key, text);`, old);
      await waitFor(
        () => k.script('return Object.keys(arguments[0]).every((key) => localStorage.getItem(key) !== null)', old),
        'the old items',
      );
      await quit(k);
      fs.rmSync(settingsFile(home));

      k = await launch({ home: sameHome(home, 'run-2') });
      assert.deepEqual(await look(k), DIM);
      await waitForPane(k, (t) => t.includes('Notes kept from before.'), 'the restored document');
      await waitFor(
        () => k.script('return Object.keys(arguments[0]).every((key) => localStorage.getItem(key) === null)', old),
        'the old items to go',
      );
      const file = JSON.parse(fs.readFileSync(settingsFile(home), 'utf8'));
      assert.deepEqual(JSON.parse(file['preview.appearance']), DIM);
      assert.deepEqual(JSON.parse(file['preview.session']).paths, [notes]);
    } finally {
      await k?.close({ keepHome: true });
      removeProfile(home.root);
    }
  });
});
