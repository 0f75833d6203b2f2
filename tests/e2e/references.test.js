// Documents that refer to the web, made here: nothing they name is fetched,
// and the page keeps answering. A message's pictures load when asked for.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, newHome, sleep, waitFor } from './lib/harness.js';
import { startBeacon, writeText } from './lib/fixtures.js';
import { dropOnPage, showDocument } from './lib/page.js';
import { wideDiagrams, oversized } from './lib/hostileDiagrams.js';

const T = { timeout: 300000 };
const H = { timeout: 120000 };

function mermaidForms(web) {
  return {
    'image.mmd': `flowchart TD\n  A@{ img: "${web.tls}/shape.png", label: "Pic", pos: "t", h: 60 }\n  B@{ img: '${web.plain}/b.png' }\n  A --> B\n`,
    'font.mmd': `%%{init: {"fontFamily": "x;} svg { background-image: url(${web.tls}/font) } a {"}}%%\nflowchart TD\n  A --> B\n`,
    'css.mmd': `%%{init: {"themeCSS": "svg { background-image: url(${web.tls}/css) } .node rect { fill: url(${web.plain}/fill) }"}}%%\nflowchart TD\n  A --> B\n`,
    'vars.mmd': `%%{init: {"theme": "base", "themeVariables": {"fontFamily": "x; background-image: url(${web.tls}/vars)"}}}%%\nflowchart TD\n  A --> B\n`,
    'front.mmd': `---\nconfig:\n  themeCSS: "svg { background-image: url(${web.tls}/front) }"\n---\nflowchart TD\n  A --> B\n`,
  };
}

// One book per spelling of a section's type, its section naming a web picture twice.
const sectionTypes = ['application/xhtml+xml', 'text/html; charset=utf-8', 'TEXT/HTML', 'APPLICATION/XHTML+XML', 'text/xml', 'application/xml', ''];

function makeBook(file, type, web) {
  const section = `<?xml version="1.0" encoding="utf-8"?>
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>Remote</title></head>
<body><h1>Remote</h1><p>A picture from the web.</p><img src="${web.tls}/epub.png" alt="x"/>
<div style="background-image: url(${web.plain}/bg.png); width: 20px; height: 20px">x</div></body></html>`;
  const script = `
import sys, zipfile
out, kind, section = sys.argv[1], sys.argv[2], sys.argv[3]
with zipfile.ZipFile(out, 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/epub+zip')
    z.writestr('META-INF/container.xml', '<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>')
    z.writestr('OEBPS/content.opf', '<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="id"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:identifier id="id">x</dc:identifier><dc:title>Remote</dc:title><dc:language>en</dc:language></metadata><manifest><item id="s" href="s.xhtml" media-type="%s"/><item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/></manifest><spine><itemref idref="s"/></spine></package>' % kind)
    z.writestr('OEBPS/nav.xhtml', '<?xml version="1.0"?><html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><head><title>n</title></head><body><nav epub:type="toc"><ol><li><a href="s.xhtml">Remote</a></li></ol></nav></body></html>')
    z.writestr('OEBPS/s.xhtml', section)
`;
  execFileSync('/usr/bin/python3', ['-c', script, file, type, section]);
}

const mail = (web) => `From: Ann <ann@example.org>
To: Bo <bo@example.org>
Subject: Pictures
MIME-Version: 1.0
Content-Type: text/html; charset=utf-8

<p>Look:</p><p><img src="${web.tls}/mail.png" alt="remote"></p>
`;

describe('references to the web', T, () => {
  let k;
  let beacon;
  let mailBeacon;
  const files = {};
  before(async () => {
    beacon = await startBeacon();
    mailBeacon = await startBeacon();
    const web = { tls: `https://127.0.0.1:${beacon.port}`, plain: `http://127.0.0.1:${beacon.port}` };
    const home = newHome();
    const dir = home.files;
    for (const [name, text] of Object.entries(mermaidForms(web))) files[name] = writeText(dir, name, text);
    files.books = sectionTypes.map((type, i) => {
      const file = path.join(dir, `book-${i}.epub`);
      makeBook(file, type, web);
      return file;
    });
    files.journey = writeText(dir, 'day.mmd', 'journey\n  title My working day\n  section Go to work\n    Make tea: 5: Me\n    Go upstairs: 3: Me, Cat\n  section Go home\n    Sit down: 5: Me\n');
    files.mail = writeText(dir, 'pictures.eml', mail({ tls: `https://127.0.0.1:${mailBeacon.port}` }));
    Object.assign(files, wideDiagrams(dir), oversized(dir));
    const all = Object.values(files).flat();
    k = await launch({ home, args: all });
  }, H);
  after(async () => {
    await k?.close();
    beacon?.close();
    mailBeacon?.close();
  });

  // The page answers a trivial call all the while `until` is not yet true.
  async function answering(until, what) {
    let slowest = 0;
    const end = Date.now() + 90000;
    for (;;) {
      const start = Date.now();
      await k.script('return 1');
      slowest = Math.max(slowest, Date.now() - start);
      const done = await until();
      if (done) {
        console.log(`${what}: the page answered within ${slowest} ms throughout`);
        assert.ok(slowest < 10000, `the page took ${slowest} ms to answer while ${what}`);
        return done;
      }
      assert.ok(Date.now() < end, `timed out waiting for ${what}`);
      await sleep(100);
    }
  }

  const shownDiagram = () => k.script(`const v = document.querySelector('.pane.active .doc-shown .diagram-view');
    if (!v) return null;
    const img = v.querySelector('img.diagram-picture');
    const alert = v.querySelector('[role=alert]');
    if (alert) return { message: alert.textContent };
    if (!img || !img.complete || !img.naturalWidth) return null;
    return { svg: atob(img.src.slice(img.src.indexOf(',') + 1)), note: v.querySelector('.diagram-note')?.textContent ?? null };`);

  test('Mermaid diagrams draw without asking the web for what they name', async () => {
    for (const name of Object.keys(mermaidForms({ tls: '', plain: '' }))) {
      await showDocument(k, files[name], { timeout: 30000 });
      const shown = await answering(shownDiagram, `the Mermaid ${name}`);
      assert.ok(shown.svg, `${name} drawn: ${JSON.stringify(shown)}`);
      assert.doesNotMatch(shown.svg, /127\.0\.0\.1/, `${name} keeps a web address`);
    }
    await sleep(1500);
    assert.equal(beacon.hits.length, 0, 'a diagram reached the network');
  });

  test('a journey shows its task and section labels', async () => {
    await showDocument(k, files.journey, { timeout: 30000 });
    const { svg } = await waitFor(shownDiagram, 'the journey', { timeout: 30000 });
    const labels = await k.script(`const doc = new DOMParser().parseFromString(arguments[0], 'image/svg+xml');
      const boxes = [...doc.getElementsByTagNameNS('http://www.w3.org/2000/svg', 'foreignObject')];
      return { boxes: boxes.length, xhtml: boxes.map((f) => [...f.children].every((c) => c.namespaceURI === 'http://www.w3.org/1999/xhtml')),
        text: doc.documentElement.textContent };`, svg);
    assert.ok(labels.boxes > 0, 'labels in foreignObject');
    assert.ok(labels.xhtml.every(Boolean), 'every label in the XHTML namespace');
    for (const label of ['Make tea', 'Go upstairs', 'Sit down', 'Go to work', 'Go home']) assert.match(labels.text, new RegExp(label));
  });

  test('books fetch nothing, whatever their sections say they are', async () => {
    for (const [i, file] of files.books.entries()) {
      await showDocument(k, file, { timeout: 30000 });
      await answering(
        () => k.script(`return document.querySelector('.pane.active .doc-shown .ebook-status')?.textContent.includes('%') ?? false`),
        `the book whose section is ${JSON.stringify(sectionTypes[i])}`,
      );
      await sleep(1500);
      assert.equal(beacon.hits.length, 0, `the section of type ${JSON.stringify(sectionTypes[i])} reached the network`);
    }
  });

  test('a message fetches its pictures only once they are asked for', async () => {
    await showDocument(k, files.mail, { timeout: 30000 });
    await waitFor(() => k.script(`return [...document.querySelectorAll('.pane.active .doc-shown button')].some((b) => b.textContent === 'Show pictures')`),
      'the Show pictures button', { timeout: 30000 });
    await sleep(1500);
    assert.equal(mailBeacon.hits.length, 0, 'a held picture reached the network');
    await k.script(`[...document.querySelectorAll('.pane.active .doc-shown button')].find((b) => b.textContent === 'Show pictures').click()`);
    await waitFor(() => mailBeacon.hits.length > 0, 'the picture asked of the web', { timeout: 30000 });
    assert.equal(beacon.hits.length, 0);
  });

  test('wide diagrams draw their first part, the page answering throughout', async () => {
    for (const [name, want] of [
      ['wideMermaid', { message: /Its text is longer than 50,000 characters/ }],
      ['wideDrawio', { note: 'Only the first 5,000 of 100,002 cells are drawn.' }],
      ['wideExcalidraw', { note: 'Only the first 5,000 of 100,000 elements are drawn.' }],
    ]) {
      await showDocument(k, files[name], { timeout: 60000 });
      const shown = await answering(shownDiagram, `the ${name}`);
      if (want.message) assert.match(shown.message ?? '', want.message);
      else assert.equal(shown.note, want.note);
    }
  });

  test('oversized parts are refused before they are unpacked', async () => {
    const alert = () => k.script(`return document.querySelector('.pane.active .doc-shown [role=alert]')?.textContent ?? null`);
    for (const [name, message] of [
      ['packedDrawio', 'This diagram could not be drawn. It unpacks to more than 32 MB.'],
      ['hugeWoff', 'This font unpacks to more than 64 MB, more than this system will load.'],
      ['hugeComic', 'Could not open this comic. A page unpacks to more than 64 MB.'],
    ]) {
      await showDocument(k, files[name], { timeout: 60000 });
      const said = await answering(alert, `the ${name}`);
      assert.ok(said.startsWith(message), `${name}: ${said}`);
    }
  });
});

describe('a book made by pandoc at zoom 1.5', { timeout: 180000 }, () => {
  let k;
  let file;
  let md;
  before(async () => {
    const home = newHome();
    const settings = path.join(home.data, 'com.dornwick.kelvara', 'page-settings.json');
    fs.writeFileSync(settings, JSON.stringify({ 'preview.defaultsOffered': 'true', 'preview.zoom': '1.5' }));
    md = writeText(home.files, 'x.md', '# Zoomed\n\nThe text of a book whose own style sheet sizes its body.\n');
    file = path.join(home.files, 'x.epub');
    execFileSync('pandoc', ['-o', file, '--metadata', 'title=Zoomed', md]);
    k = await launch({ home, args: [md] });
  }, H);
  after(async () => {
    await k?.close();
  });

  test('its text is 27 px', async () => {
    await showDocument(k, md, { timeout: 30000 });
    // The reader keeps its frames in a closed shadow root: opened here, for the test to look in.
    await k.script(`const attach = Element.prototype.attachShadow;
      Element.prototype.attachShadow = function (init) { return attach.call(this, { ...init, mode: 'open' }); };`);
    await dropOnPage(k, [file]);
    await showDocument(k, file, { timeout: 30000 });
    // pandoc's title page shows first; its body is sized by pandoc's style sheet (medium), as the text is.
    const size = await waitFor(() => k.script(`const frames = [];
      const walk = (root) => {
        for (const el of root.querySelectorAll('*')) {
          if (el.localName === 'iframe') frames.push(el);
          if (el.shadowRoot) walk(el.shadowRoot);
        }
      };
      walk(document.querySelector('.pane.active .doc-shown .ebook-host'));
      for (const f of frames) {
        const body = f.contentDocument?.body;
        if (body?.textContent.includes('Zoomed')) return f.contentWindow.getComputedStyle(body).fontSize;
      }
      return null;`), 'the book\'s section', { timeout: 30000 });
    assert.equal(size, '27px');
  });
});
