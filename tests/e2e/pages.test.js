// The page under its policy, local files through the asset scheme, media
// through the loopback responder.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, newHome } from './lib/harness.js';
import { makeFifo, makePdf, makeWav, makeWebm, writeRandom, writeText } from './lib/fixtures.js';

const T = { timeout: 120000 };
const H = { timeout: 90000 };

function directive(policy, name) {
  const part = policy
    .split(';')
    .map((s) => s.trim())
    .find((s) => s === name || s.startsWith(`${name} `));
  return part === undefined ? undefined : part.slice(name.length).trim();
}

describe('content-security policy of the page', T, () => {
  let k;
  before(async () => {
    k = await launch();
  }, H);
  after(() => k?.close());

  test('the page answer carries the whole policy with the hash of its inline script', async () => {
    const r = await k.asyncScript(`const done = arguments[0];
      fetch('/').then(async (r) => done({ csp: r.headers.get('content-security-policy'), text: await r.text() }),
                      (e) => done({ error: String(e) }));`);
    assert.ok(r.csp, JSON.stringify(r));
    const inline = [...r.text.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
    assert.equal(inline.length, 1);
    const hash = crypto.createHash('sha256').update(inline[0].replace(/\r\n?/g, '\n')).digest('base64');
    assert.ok(directive(r.csp, 'script-src').split(/\s+/).includes(`'sha256-${hash}'`), r.csp);
    assert.equal(directive(r.csp, 'style-src'), "'self' 'unsafe-inline' blob: data:");
    const mediaOrigin = new URL(await k.script('return window.__KELVARA__.mediaUrl("/x")')).origin;
    assert.ok(directive(r.csp, 'media-src').endsWith(mediaOrigin), r.csp);
  });

  test('the inline pre-paint script and the page module ran', async () => {
    const seen = await k.script(`const root = document.documentElement;
      return { theme: root.getAttribute('data-theme'), scheme: root.getAttribute('data-scheme'),
               mounted: document.getElementById('root').childElementCount > 0 };`);
    assert.ok(['light', 'dark'].includes(seen.theme), JSON.stringify(seen));
    assert.ok(['light', 'dark'].includes(seen.scheme), JSON.stringify(seen));
    assert.equal(seen.mounted, true);
  });

  test('an inline script added later and eval are blocked', async () => {
    const r = await k.asyncScript(`const done = arguments[0];
      const seen = [];
      let evalRan = false;
      document.addEventListener('securitypolicyviolation', (e) => {
        seen.push(e.effectiveDirective);
        if (seen.includes('script-src-elem')) done({ seen, inlineRan: window.__e2eInline === 1, evalRan });
      });
      try { eval('1'); evalRan = true; } catch (e) { /* blocked */ }
      const s = document.createElement('script');
      s.textContent = 'window.__e2eInline = 1;';
      document.head.appendChild(s);
      setTimeout(() => done({ seen, inlineRan: window.__e2eInline === 1, evalRan, late: true }), 5000);`);
    assert.deepEqual(
      { blocked: r.seen.includes('script-src-elem'), inlineRan: r.inlineRan, evalRan: r.evalRan },
      { blocked: true, inlineRan: false, evalRan: false },
      JSON.stringify(r),
    );
  });
});

describe('local files through the asset scheme', T, () => {
  let k;
  let f;
  before(async () => {
    const home = newHome();
    const d = home.files;
    f = {
      big: writeRandom(d, 'big.bin', 3000000),
      hidden: writeText(d, '.hidden/x.txt', 'hidden\n'),
      visible: writeText(d, 'visible.txt', 'visible\n'),
      pdf: makePdf(d, 'doc.pdf'),
      fifo: makeFifo(d, 'pipe'),
      folder: path.join(d, 'folder'),
      cached: writeText(home.cache, 'copy.txt', 'cached copy\n'),
      copy: writeText(d, 'copy.txt', 'cached copy\n'),
      intoHidden: path.join(d, 'into-hidden.txt'),
      fromHidden: path.join(d, '.hidden', 'to-visible.txt'),
      sub: path.join(d, 'sub'),
    };
    fs.mkdirSync(f.folder);
    fs.mkdirSync(f.sub);
    fs.symlinkSync(f.hidden, f.intoHidden);
    fs.symlinkSync(f.visible, f.fromHidden);
    k = await launch({ home });
  }, H);
  after(() => k?.close());

  const get = async (file, init = {}, keep = 64) =>
    k.fetch(await k.script('return window.__KELVARA__.assetUrl(arguments[0])', file), init, keep);

  test('ranges over a 3,000,000-byte file', async () => {
    const bytes = fs.readFileSync(f.big);
    const cases = [
      { range: null, status: 200, length: 3000000, head: bytes.subarray(0, 64) },
      { range: 'bytes=0-9', status: 206, cr: 'bytes 0-9/3000000', length: 10, head: bytes.subarray(0, 10) },
      { range: 'bytes=-10', status: 206, cr: 'bytes 2999990-2999999/3000000', length: 10, head: bytes.subarray(-10) },
      { range: 'bytes=0-', status: 206, cr: 'bytes 0-1023999/3000000', length: 1024000, head: bytes.subarray(0, 64) },
      { range: 'bytes=5000000-', status: 416, cr: 'bytes */3000000' },
    ];
    for (const c of cases) {
      const r = await get(f.big, c.range ? { headers: { Range: c.range } } : {});
      const label = `${c.range ?? 'no Range'}: ${JSON.stringify(r)}`;
      assert.equal(r.status, c.status, label);
      if (c.cr) assert.equal(r.headers['content-range'], c.cr, label);
      if (c.length !== undefined) assert.equal(r.length, c.length, label);
      if (c.head) assert.equal(r.head, c.head.toString('base64'), label);
      if (c.status === 200) {
        assert.equal(r.headers['accept-ranges'], 'bytes', label);
        assert.equal(r.headers['cache-control'], 'no-store', label);
      }
    }
    const multi = await get(f.big, { headers: { Range: 'bytes=0-1,5-6' } }, 4096);
    assert.equal(multi.status, 206);
    assert.match(multi.headers['content-type'], /^multipart\/byteranges; boundary=/);
    const body = Buffer.from(multi.head, 'base64').toString('latin1');
    assert.equal(body.match(/content-range: bytes \d+-\d+\/3000000/gi)?.length, 2, body);
  });

  test('a PDF of a few MB read with Range gives the right bytes', async () => {
    const bytes = fs.readFileSync(f.pdf);
    const from = bytes.length - 4000;
    const r = await get(f.pdf, { headers: { Range: `bytes=${from}-${from + 31}` } });
    assert.equal(r.status, 206);
    assert.equal(r.headers['content-range'], `bytes ${from}-${from + 31}/${bytes.length}`);
    assert.equal(r.head, bytes.subarray(from, from + 32).toString('base64'));
  });

  test('hidden components, links, odd files and methods', async () => {
    const dotdot = `${f.sub}/../visible.txt`;
    const cases = [
      ['a file in a hidden folder', f.hidden, {}, 403],
      ['a visible link into a hidden folder', f.intoHidden, {}, 403],
      // The path asked for is checked as well as the one it leads to.
      ['a link in a hidden folder to a visible file', f.fromHidden, {}, 403],
      ['a missing file', path.join(path.dirname(f.big), 'missing.txt'), {}, 404],
      ['an encoded ".." component', dotdot, {}, 403],
      ['a FIFO', f.fifo, {}, 403],
      ['a folder', f.folder, {}, 403],
      ['a POST', f.visible, { method: 'POST', body: 'x' }, 405],
      ['a file under ~/.cache', f.cached, {}, 403],
      ['its copy elsewhere', f.copy, {}, 200],
    ];
    const got = [];
    for (const [what, file, init] of cases) got.push([what, (await get(file, init)).status]);
    assert.deepEqual(got, cases.map(([what, , , status]) => [what, status]));
  });
});

function request(url, { method = 'GET', headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const u = new URL(url);
    const req = http.request(
      { host: u.hostname, port: u.port, path: u.pathname, method, headers, setHost: !headers.Host },
      (res) => {
        res.resume();
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers }));
      },
    );
    req.on('error', reject);
    req.end();
  });
}

describe('audio and video through the loopback responder', T, () => {
  let k;
  let wav;
  let webm;
  before(async () => {
    const home = newHome();
    wav = makeWav(home.files, 'tone.wav', 2);
    webm = makeWebm(home.files, 'clip.webm');
    k = await launch({ home });
  }, H);
  after(() => k?.close());

  const mediaUrl = (file) => k.script('return window.__KELVARA__.mediaUrl(arguments[0])', file);

  test('a 2 s WAV in <audio> through mediaUrl has duration 2 and seeks to 1.5 s', async () => {
    const r = await k.asyncScript(
      `const [url, done] = arguments;
       const a = document.createElement('audio');
       a.preload = 'auto';
       a.onerror = () => done({ error: a.error && a.error.code });
       a.onloadedmetadata = () => {
         const duration = a.duration;
         a.onseeked = () => done({ duration, time: a.currentTime });
         a.currentTime = 1.5;
       };
       a.src = url;
       document.body.appendChild(a);`,
      await mediaUrl(wav),
    );
    assert.ok(Math.abs(r.duration - 2) < 0.01, JSON.stringify(r));
    assert.ok(Math.abs(r.time - 1.5) < 0.01, JSON.stringify(r));
  });

  test('a short WebM made at test time plays through mediaUrl', async (t) => {
    if (!webm) return t.skip('neither ffmpeg nor gst-launch-1.0 is installed');
    const r = await k.asyncScript(
      `const [url, done] = arguments;
       const v = document.createElement('video');
       v.muted = true;
       v.onerror = () => done({ error: v.error && v.error.code });
       v.ontimeupdate = () => { if (v.currentTime > 0.2) done({ width: v.videoWidth, time: v.currentTime }); };
       v.onloadedmetadata = () => v.play().catch((e) => done({ error: String(e) }));
       v.src = url;
       document.body.appendChild(v);`,
      await mediaUrl(webm),
    );
    assert.equal(r.width, 160, JSON.stringify(r));
  });

  test('the responder checks token, Host and method', async () => {
    const good = new URL(await mediaUrl(wav));
    const [, token, ...rest] = good.pathname.split('/');
    const wrongToken = new URL(`/${'0'.repeat(token.length)}/${rest.join('/')}`, good);
    const cases = [
      ['the right address with a range', good, {}, 206],
      ['a wrong token', wrongToken, {}, 403],
      ['a wrong Host', good, { headers: { Host: `localhost:${good.port}` } }, 403],
      ['a POST', good, { method: 'POST' }, 405],
    ];
    const got = [];
    for (const [what, url, opts] of cases) {
      const headers = { Range: 'bytes=0-1', ...(opts.headers || {}) };
      got.push([what, (await request(url.href, { ...opts, headers })).status]);
    }
    assert.deepEqual(got, cases.map(([what, , , status]) => [what, status]));
  });
});
