// The comic, FictionBook, iWork, font and audio viewers on files made by real tools.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { windowShot } from './lib/x11.js';
import { Key } from 'selenium-webdriver';
import { launch, newHome, sleep, waitFor } from './lib/harness.js';
import { writeText } from './lib/fixtures.js';
import { dropOnPage, showDocument, statusText } from './lib/page.js';

const T = { timeout: 240000 };
const H = { timeout: 120000 };
const DEJAVU = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
const colours = ['red', 'lime', 'yellow', 'cyan', 'blue'];

// Five solid pages, named so that only natural order puts 10.png last, beside
// files that are not pages.
function makeComic(dir) {
  const work = fs.mkdtempSync(path.join(dir, 'pages-'));
  const names = ['1.png', '2.png', '3.PNG', '4.png', '10.png'];
  names.forEach((name, i) => execFileSync('convert', ['-size', '120x180', `xc:${colours[i]}`, path.join(work, name)]));
  const file = path.join(dir, 'five.cbz');
  execFileSync('/usr/bin/python3', ['-c', `
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name in sys.argv[3:]:
        z.write(sys.argv[2] + "/" + name, name)
    z.write(sys.argv[2] + "/1.png", "__MACOSX/._1.png")
    z.writestr("ComicInfo.xml", "<ComicInfo/>")
`, file, work, ...names.slice().reverse()]);
  return file;
}

// A book with Cyrillic text, a footnote and a notes body, in the given encoding.
const fb2 = (encoding) => `<?xml version="1.0" encoding="${encoding}"?>
<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" xmlns:l="http://www.w3.org/1999/xlink">
<description><title-info><book-title>Пробная книга</book-title></title-info></description>
<body><section><title><p>Глава первая</p></title>
<p>Текст главы<a l:href="#n1" type="note">1</a>.</p>${'<p>Ещё немного текста, чтобы страница прокручивалась.</p>'.repeat(80)}
</section></body>
<body name="notes"><title><p>Примечания</p></title><section id="n1"><p>Сноска.</p></section></body>
</FictionBook>`;

// A stand-in for a Pages document: the package's preview pictures and a dummy index.
function makePages(dir) {
  const red = path.join(dir, 'red.jpg');
  const blue = path.join(dir, 'blue.jpg');
  execFileSync('convert', ['-size', '1000x600', 'xc:red', red]);
  execFileSync('convert', ['-size', '200x120', 'xc:blue', blue]);
  const file = path.join(dir, 'both.pages');
  execFileSync('/usr/bin/python3', ['-c', `
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("Index/Document.iwa", b"\\0" * 64)
    z.write(sys.argv[3], "QuickLook/Thumbnail.jpg")
    z.write(sys.argv[2], "preview.jpg")
`, file, red, blue]);
  return file;
}

// The colours painted on screen at these points (CSS pixels of the window): [r, g, b] each.
async function screenColours(k, points) {
  const shot = path.join(os.tmpdir(), `kelvara-shot-${process.pid}.png`);
  await windowShot(k, shot);
  try {
    return points.map(([x, y]) => {
      const line = execFileSync('convert', [shot, '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-']).toString();
      return /\((\d+),(\d+),(\d+)/.exec(line).slice(1, 4).map(Number);
    });
  } finally {
    fs.rmSync(shot, { force: true });
  }
}

// The middle of each element, or null for one that is hidden or has no size.
const centresOf = (k, selector) => k.script(`return [...document.querySelectorAll(arguments[0])].map((e) => {
  const r = e.getBoundingClientRect();
  return e.hidden || !r.width ? null : [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];
});`, selector);

// The middle of each shown comic page, as painted.
async function pageColours(k) {
  const centres = await centresOf(k, '.pane.active .doc-shown img.comic-page');
  return centres.some((c) => c === null) ? centres : screenColours(k, centres);
}

const rgb = { red: [255, 0, 0], lime: [0, 255, 0], yellow: [255, 255, 0], cyan: [0, 255, 255], blue: [0, 0, 255] };

const audio = `const a = document.querySelector('.pane.active .doc-shown audio.audio-player');
  return a && { ready: a.readyState, time: a.currentTime, paused: a.paused, src: a.currentSrc, duration: a.duration };`;

// Formats whose length the engine finds only from the end of the file, or
// from its size: name, the source, the codec and the length shown (the
// engine estimates an ADTS stream's from its size).
const mediaKinds = [
  ['tone.aac', 'sine=frequency=300:duration=12', ['-c:a', 'aac', '-f', 'adts'], /0:1[12]/],
  ['tone.opus', 'sine=frequency=300:duration=7', ['-c:a', 'libopus'], /0:07/],
  ['tone.ogg', 'sine=frequency=300:duration=7', ['-c:a', 'libvorbis'], /0:07/],
  ['bars.ogv', 'testsrc=size=160x90:rate=15:duration=11', ['-c:v', 'libtheora', '-q:v', '3'], /0:11/],
];

const media = `const m = document.querySelector('.pane.active .doc-shown audio, .pane.active .doc-shown video');
  return m && { ready: m.readyState, time: m.currentTime, paused: m.paused, duration: m.duration, seeking: m.seeking };`;

describe('comic, FictionBook, iWork, font and audio viewers', T, () => {
  let k;
  const files = {};
  before(async () => {
    const home = newHome();
    const dir = home.files;
    files.comic = makeComic(dir);
    files.song = path.join(dir, 'song.final.mp3');
    execFileSync('ffmpeg', ['-loglevel', 'error', '-f', 'lavfi', '-i', 'sine=frequency=440:duration=65.04',
      '-c:a', 'libmp3lame', files.song], { timeout: 60000 });
    files.font = path.join(dir, 'DejaVuSans.ttf');
    fs.copyFileSync(DEJAVU, files.font);
    files.note = writeText(dir, 'note.txt', 'Another document.\n');
    files.cyr = path.join(dir, 'cyr.fb2');
    execFileSync('/usr/bin/python3', ['-c', 'import sys; open(sys.argv[1], "wb").write(sys.argv[2].encode("cp1251"))',
      files.cyr, fb2('windows-1251')]);
    files.unknown = writeText(dir, 'unknown-enc.fb2', fb2('x-unknown-enc'));
    files.pages = makePages(dir);
    files.clip = path.join(dir, 'clip.mp4');
    execFileSync('ffmpeg', ['-loglevel', 'error', '-f', 'lavfi', '-i', 'testsrc=size=320x180:rate=25:duration=5',
      '-pix_fmt', 'yuv420p', '-c:v', 'libx264', files.clip], { timeout: 60000 });
    files.voice = path.join(dir, 'voice.webm');
    execFileSync('ffmpeg', ['-loglevel', 'error', '-f', 'lavfi', '-i', 'sine=frequency=300:duration=5',
      '-c:a', 'libopus', files.voice], { timeout: 60000 });
    for (const [name, input, codec] of mediaKinds)
      execFileSync('ffmpeg', ['-loglevel', 'error', '-f', 'lavfi', '-i', input, ...codec, path.join(dir, name)], { timeout: 60000 });
    k = await launch({ home, args: [files.comic, files.song, files.font, files.note, files.cyr, files.unknown, files.pages,
      files.clip, files.voice, ...mediaKinds.map(([name]) => path.join(dir, name))] });
    files.dir = dir;
  }, H);
  after(async () => {
    await k?.close();
  });

  const counter = () => k.script(`return document.querySelector('.pane.active .doc-shown .viewer-toolbar .comic-count, .comic-count')?.textContent`);
  const expectPages = (count, ...names) => waitFor(async () => {
    const [text, shown] = [await counter(), await pageColours(k)];
    return text === count && JSON.stringify(shown) === JSON.stringify(names.map((n) => rgb[n])) && true;
  }, `"${count}" showing ${names.join(' and ')}`, { timeout: 20000 });

  test('a comic turns its pages by keys and shows two-page spreads', async () => {
    await showDocument(k, files.comic);
    await expectPages('1 of 5', 'red');
    await waitFor(async () => (await statusText(k))?.includes('5 pages'), '"5 pages" in the status bar');
    const keys = (key) => k.driver.actions().sendKeys(key).perform();
    await keys(Key.ARROW_RIGHT);
    await expectPages('2 of 5', 'lime');
    await keys(Key.END);
    await expectPages('5 of 5', 'blue');
    await keys(Key.HOME);
    await expectPages('1 of 5', 'red');
    await keys(Key.ARROW_RIGHT);
    await k.script(`document.querySelector('.comic-spread-toggle').click()`);
    await expectPages('2–3 of 5', 'lime', 'yellow');
    await k.script(`document.querySelector('button[aria-label="Next page"]').click()`);
    await expectPages('4–5 of 5', 'cyan', 'blue');
    assert.equal(await k.script(`return document.querySelector('button[aria-label="Next page"]').disabled`), true);
  });

  test('a font shows its family name, set in the font itself', async () => {
    await showDocument(k, files.font);
    const head = await waitFor(() => k.script(`const h = document.querySelector('.pane.active .doc-shown .font-head h1');
      return h && { text: h.textContent, family: getComputedStyle(h).fontFamily,
        meta: document.querySelector('.pane.active .doc-shown .font-head p').textContent };`), 'the specimen', { timeout: 20000 });
    assert.equal(head.text, 'DejaVu Sans Book');
    assert.equal(head.meta, 'Book · TTF · Version 2.37');
    const family = head.family.split(',')[0].replace(/"/g, '').trim();
    assert.match(family, /^kelvara-font-\d+$/);
    const faces = await k.script(`return [...document.fonts].filter((f) => f.family.replace(/"/g, '') === arguments[0])
      .map((f) => f.status)`, family);
    assert.deepEqual(faces, ['loaded']);
    await waitFor(async () => /6,?253 glyphs/.test((await statusText(k)) ?? ''), 'the glyph count in the status bar');
  });

  test('a FictionBook book in windows-1251 or an unknown encoding reads, and its footnote scrolls within the pane', async () => {
    await showDocument(k, files.unknown);
    await waitFor(() => k.script(`return document.querySelector('.pane.active .doc-shown .fb2 h1')?.textContent === 'Пробная книга'`),
      'the book with the unknown encoding', { timeout: 20000 });
    await showDocument(k, files.cyr);
    await waitFor(() => k.script(`return [...document.querySelectorAll('.pane.active .doc-shown .fb2-body h2')].some((h) => h.textContent === 'Глава первая')`),
      'the windows-1251 book', { timeout: 20000 });
    const address = await k.script('return location.href');
    await k.script(`document.querySelector('.pane.active .doc-shown .fb2 sup > a[href="#n1"]').click()`);
    const note = await waitFor(() => k.script(`const n = [...document.querySelectorAll('.pane.active .doc-shown .fb2 [id]')].find((e) => e.id === 'n1');
      const pane = document.querySelector('.pane.active .page').getBoundingClientRect();
      const top = n.getBoundingClientRect().top;
      return top >= pane.top && top < pane.bottom && n.textContent;`), 'the note scrolled into view');
    assert.equal(note, 'Сноска.');
    assert.equal(await k.script('return location.href'), address);
  });

  test('a Pages document shows its preview picture, not the thumbnail', async () => {
    await showDocument(k, files.pages);
    const picture = await waitFor(() => k.script(`const img = document.querySelector('.pane.active .doc-shown img.iwork-picture');
      return img?.complete && img.naturalWidth ? { size: [img.naturalWidth, img.naturalHeight],
        note: document.querySelector('.pane.active .doc-shown .iwork-note').textContent } : null;`), 'the preview', { timeout: 20000 });
    assert.deepEqual(picture.size, [1000, 600]);
    await waitFor(async () => {
      const [centre] = await centresOf(k, '.pane.active .doc-shown img.iwork-picture');
      const [[r, g, b]] = await screenColours(k, [centre]);
      return r > 200 && g < 60 && b < 60;
    }, 'the red preview on screen');
    assert.match(picture.note, /preview picture Pages keeps inside the file/);
    await waitFor(async () => (await statusText(k))?.includes('Preview 1000 × 600 pixels'), 'the preview size in the status bar');
  });

  test('a video shows its length and size, and a video file without a picture keeps usable controls', async () => {
    await showDocument(k, files.clip);
    await waitFor(async () => {
      const status = (await statusText(k)) ?? '';
      return status.includes('0:05') && status.includes('320 × 180');
    }, 'the length and size in the status bar', { timeout: 30000 });
    const clip = await k.script(`const v = document.querySelector('.pane.active .doc-shown video.video-player');
      return { src: v.currentSrc, cross: v.getAttribute('crossorigin'), size: [v.clientWidth, v.clientHeight] };`);
    assert.match(clip.src, /^http:\/\/127\.0\.0\.1:\d+\//);
    assert.equal(clip.cross, null);
    assert.deepEqual(clip.size, [320, 180]);

    await showDocument(k, files.voice);
    const voice = await waitFor(() => k.script(`const v = document.querySelector('.pane.active .doc-shown video.video-player');
      return v && v.readyState >= 1 && !v.hidden && { w: v.getBoundingClientRect().width, videoWidth: v.videoWidth };`),
    'the sound in the video viewer', { timeout: 30000 });
    assert.equal(voice.videoWidth, 0);
    assert.ok(voice.w > 100, `the element is ${voice.w} px wide`);
    await k.script(`const v = document.querySelector('.pane.active .doc-shown video'); v.muted = true; v.play();`);
    await waitFor(() => k.script(`return document.querySelector('.pane.active .doc-shown video').currentTime > 0.3`), 'the sound to play',
      { timeout: 20000 });
  });

  test('an mp3 plays, seeks, and resumes after switching documents, and starts over once closed', async () => {
    await showDocument(k, files.song);
    const loaded = await waitFor(async () => {
      const a = await k.script(audio);
      return a?.ready >= 1 && a;
    }, 'the sound\'s metadata', { timeout: 30000 });
    assert.match(loaded.src, /^http:\/\/127\.0\.0\.1:\d+\//);
    assert.ok(Math.abs(loaded.duration - 65.04) < 0.2, `duration ${loaded.duration}`);
    // The kind line takes the duration at the viewer's next render after the metadata.
    const kind = () => k.script(`return document.querySelector('.pane.active .doc-shown .audio-kind').textContent`);
    await waitFor(async () => (await kind()) === 'MP3 · 1:05', 'the kind line with the duration', { timeout: 5000 })
      .catch(async () => assert.equal(await kind(), 'MP3 · 1:05'));
    assert.equal(await k.script(`return document.querySelector('.pane.active .doc-shown .audio-title').textContent`), 'song.final');

    await k.script(`const a = document.querySelector('.pane.active .doc-shown audio'); a.muted = true; a.play();`);
    await waitFor(async () => (await k.script(audio)).time > 0.5, 'the sound to play', { timeout: 20000 });
    await k.script(`const a = document.querySelector('.pane.active .doc-shown audio'); a.currentTime = 42;`);
    await waitFor(async () => Math.abs((await k.script(audio)).time - 42) < 1.5, 'the seek to 42 s', { timeout: 20000 });
    // The engine's player may still be finishing the seek and report playing
    // again after the pause; the pause is asked again until it holds.
    const paused = await waitFor(async () => {
      await k.script(`document.querySelector('.pane.active .doc-shown audio').pause()`);
      await sleep(500);
      const a = await k.script(audio);
      await sleep(500);
      const b = await k.script(audio);
      return a.paused && b.paused && a.time === b.time && b;
    }, 'the pause to hold', { timeout: 20000 });

    await showDocument(k, files.note);
    await waitFor(async () => (await k.script(audio)) === null, 'the sound to leave the pane');
    await showDocument(k, files.song);
    const resumed = await waitFor(async () => {
      const a = await k.script(audio);
      return a?.ready >= 1 && Math.abs(a.time - paused.time) < 0.05 && a;
    }, `the sound to resume at ${paused.time}`, { timeout: 30000 });
    assert.ok(resumed.paused);

    await k.script(`document.querySelector('.doc-row button[aria-label="Close song.final.mp3"]').click()`);
    await waitFor(async () => !(await k.script(`return !!document.querySelector('.doc-row .row[title="' + arguments[0] + '"]')`, files.song)),
      'the sound to close');
    await dropOnPage(k, [files.song]);
    await showDocument(k, files.song);
    const fresh = await waitFor(async () => {
      const a = await k.script(audio);
      return a?.ready >= 1 && a;
    }, 'the reopened sound', { timeout: 30000 });
    assert.equal(fresh.time, 0);
  });

  for (const [name, , , length] of mediaKinds) {
    test(`${name} shows its length, seeks forward and resumes there`, async () => {
      const file = path.join(files.dir, name);
      await showDocument(k, file);
      await waitFor(async () => length.test((await statusText(k)) ?? ''), `${length} in the status bar`, { timeout: 30000 })
        .catch(async (e) => assert.fail(`${e.message}: ${await statusText(k)} ${JSON.stringify(await k.script(media))}`));
      const target = 5;
      await k.script(`const m = document.querySelector('.pane.active .doc-shown audio, .pane.active .doc-shown video');
        m.muted = true; m.currentTime = arguments[0];`, target);
      // The place holds once the seek is done, rather than snapping back.
      const landed = await waitFor(async () => {
        const m = await k.script(media);
        if (m.seeking) return false;
        await sleep(500);
        const n = await k.script(media);
        return !n.seeking && Math.abs(n.time - target) < 1 && n;
      }, `the seek to ${target} s`, { timeout: 20000 })
        .catch(async (e) => assert.fail(`${e.message}: ${JSON.stringify(await k.script(media))}`));
      assert.ok(landed.paused);

      await showDocument(k, files.note);
      await waitFor(async () => (await k.script(media)) === null, 'the sound to leave the pane');
      await showDocument(k, file);
      await waitFor(async () => {
        const m = await k.script(media);
        return m?.ready >= 1 && !m.seeking && Math.abs(m.time - landed.time) < 0.5;
      }, `the place ${landed.time} to come back`, { timeout: 30000 })
        .catch(async (e) => assert.fail(`${e.message}: ${JSON.stringify(await k.script(media))}`));
    });
  }
});
