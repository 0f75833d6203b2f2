// The diagram and 3D model viewers on small files written by a python3 script.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { launch, newHome, sleep, waitFor } from './lib/harness.js';
import { startBeacon } from './lib/fixtures.js';
import { paneText, showDocument, statusText, waitForPane } from './lib/page.js';
import { paintedShot } from './lib/x11.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const T = { timeout: 240000 };
const H = { timeout: 90000 };

// The shown diagram picture's address, once the named document's picture has drawn.
const pictureSrc = `const img = document.querySelector('.pane.active .doc-shown .diagram-picture');
  return img && img.alt === arguments[0] && img.complete && img.naturalWidth > 0 ? img.src : null;`;

describe('diagrams and models', T, () => {
  let k;
  let beacon;
  let dir;
  const file = (name) => path.join(dir, name);
  before(async () => {
    const home = newHome();
    beacon = await startBeacon();
    dir = home.files;
    execFileSync('/usr/bin/python3', [path.join(here, 'fixtures', 'make_drawings.py'), dir, String(beacon.port)]);
    const names = ['good.gv', 'bad.dot', 'flow.mmd', 'bad.mmd', 'plain.drawio', 'packed.drawio', 'arrows.excalidraw',
      'tall.stl', 'cube.gltf', 'web.gltf', 'empty.gltf'];
    k = await launch({ home, args: names.map(file) });
    // Every document listed, so that no late open takes the pane from a test.
    await waitFor(async () => (await k.script(`return document.querySelectorAll('.doc-row').length`)) === names.length,
      'every document listed', { timeout: 30000 });
    await sleep(1000);
  }, H);
  after(async () => {
    await k?.close();
    beacon?.close();
  });

  const show = (name) => showDocument(k, file(name), { timeout: 30000 });
  const picture = (name) => waitFor(() => k.script(pictureSrc, name), `the picture of ${name}`, { timeout: 60000 });
  const svgOf = (src) => Buffer.from(src.slice(src.indexOf(',') + 1), 'base64').toString('utf8');

  // A screenshot of the model stage as a PNG file; with the canvas hidden when `bare`.
  async function stageShot(name, bare = false) {
    await k.script(`document.querySelector('.pane.active .doc-shown .model-stage canvas').style.visibility = arguments[0] ? 'hidden' : ''`, bare);
    await sleep(300);
    const png = await paintedShot(k, '.pane.active .doc-shown .model-stage', path.join(k.home.run, `${name}.png`));
    await k.script(`document.querySelector('.pane.active .doc-shown .model-stage canvas').style.visibility = ''`);
    return png;
  }

  // The box around what the model adds to the empty stage: [width, height], or null when it adds nothing.
  async function drawnBox(name) {
    const bare = await stageShot(`${name}-bare`, true);
    const shown = await stageShot(name);
    const box = execFileSync('convert', [bare, shown, '-compose', 'difference', '-composite', '-colorspace', 'gray',
      '-threshold', '8%', '-trim', '-format', '%w %h %[fx:mean]', 'info:'], { encoding: 'utf8' }).trim().split(' ');
    return Number(box[2]) > 0 ? [Number(box[0]), Number(box[1])] : null;
  }

  test('a Graphviz file draws a picture; a broken one says why and still shows its source', async () => {
    await show('good.gv');
    const src = await picture('good.gv');
    assert.match(src, /^data:image\/svg\+xml;base64,/);
    assert.match(svgOf(src), /<svg[^>]* width="62" height="116"/);
    await waitFor(async () => (await statusText(k))?.includes('62 × 116'), 'the size in the status bar');

    await show('bad.dot');
    await waitForPane(k, (t) => t.includes("This diagram could not be drawn. syntax error in line 1 near '}'"),
      'the Graphviz error', { timeout: 60000 });
    await k.driver.findElement({ xpath: '//div[@aria-label="View"]//label[contains(., "Source")]' }).click();
    await waitFor(async () => (await k.script(`return document.querySelector('.pane.active .doc-shown .diagram-source')?.textContent`))
      === fs.readFileSync(file('bad.dot'), 'utf8'), 'the source text');
    await k.driver.findElement({ xpath: '//div[@aria-label="View"]//label[contains(., "Diagram")]' }).click();
    await waitForPane(k, (t) => t.includes('This diagram could not be drawn.'), 'the error again');
  });

  test('a Mermaid file draws a picture; a failing one leaves nothing in the page', async () => {
    await show('flow.mmd');
    const src = await picture('flow.mmd');
    const svg = svgOf(src);
    assert.match(svg, /Start/);
    assert.doesNotMatch(svg, /<svg[^>]* style=/);
    await waitFor(async () => /\d+ × \d+/.test((await statusText(k)) ?? ''), 'the size in the status bar');

    await show('bad.mmd');
    await waitForPane(k, (t) => t.includes('This diagram could not be drawn. '), 'the Mermaid error', { timeout: 60000 });
    assert.equal(await k.script(`return document.querySelectorAll('[id^="dkelvara-mermaid-"], [id^="kelvara-mermaid-"]').length`), 0);
  });

  test('draw.io draws its first page the same packed or plain, and fetches nothing a label names', async () => {
    await show('plain.drawio');
    const plain = await picture('plain.drawio');
    await show('packed.drawio');
    const packed = await picture('packed.drawio');
    assert.equal(packed, plain);
    const svg = svgOf(plain);
    for (const text of ['Start', 'End', 'then', 'Picture', 'below']) assert.ok(svg.includes(`>${text}<`), text);
    assert.doesNotMatch(svg, /PAGE TWO|127\.0\.0\.1|<image/);
    await sleep(2000);
    assert.equal(beacon.hits.length, 0, `${beacon.hits.length} connections reached the loopback listener`);
  });

  test('an Excalidraw scene draws on its own background', async () => {
    await show('arrows.excalidraw');
    const svg = svgOf(await picture('arrows.excalidraw'));
    assert.match(svg, /fill="#fffbe6"/);
    assert.equal((svg.match(/<polygon/g) ?? []).length, 1);
    await waitFor(async () => (await statusText(k))?.includes('288 × 278'), 'the size in the status bar');
  });

  // The share of pixels that differ between two screenshots.
  function differing(a, b) {
    const out = spawnSync('compare', ['-metric', 'AE', '-fuzz', '4%', a, b, 'null:'], { encoding: 'utf8' });
    const [w, h] = execFileSync('identify', ['-format', '%w %h', a], { encoding: 'utf8' }).split(' ').map(Number);
    return Number.parseFloat(out.stderr) / (w * h);
  }

  test('an STL stands upright and a glTF shows with its texture, each on a drawn canvas', async () => {
    await show('tall.stl');
    await waitFor(async () => (await statusText(k))?.includes('12 triangles'), 'the STL triangle count', { timeout: 60000 });
    await waitFor(() => k.script(`return !document.querySelector('.pane.active .doc-shown .model-hint') ? null : true`), 'the hint');
    const tall = await waitFor(() => drawnBox('stl'), 'the STL drawn', { timeout: 20000, interval: 1000 });
    assert.ok(tall[1] > tall[0] * 1.5, `the box along Z stands upright: ${tall}`);

    await show('cube.gltf');
    await waitFor(async () => (await statusText(k))?.includes('12 triangles') &&
      (await k.script(`return !!document.querySelector('.pane.active .doc-shown .model-hint')`)), 'the glTF scene', { timeout: 60000 });
    assert.ok(await waitFor(() => drawnBox('gltf'), 'the glTF drawn', { timeout: 20000, interval: 1000 }));
    const buttons = await k.script(`return [...document.querySelectorAll('.viewer-toolbar button')]
      .filter((b) => ['Reset view', 'Show wireframe'].includes(b.getAttribute('aria-label'))).map((b) => b.disabled)`);
    assert.deepEqual(buttons, [false, false]);

    const solid = await stageShot('solid');
    const wire = await k.driver.findElement({ css: '.viewer-toolbar button.model-wire' });
    await wire.click();
    await waitFor(async () => (await wire.getAttribute('aria-label')) === 'Show solid', 'the switch to read "Show solid"');
    assert.ok(differing(solid, await stageShot('wire')) > 0.02, 'the wireframe looks like the solid model');
    await wire.click();
    await waitFor(async () => (await wire.getAttribute('aria-label')) === 'Show wireframe', 'the switch back');
    const canvas = await k.driver.findElement({ css: '.pane.active .doc-shown .model-stage canvas' });
    await k.driver.actions().move({ origin: canvas }).press().move({ origin: canvas, x: 120, y: 40, duration: 300 }).release().perform();
    await sleep(300);
    assert.ok(differing(solid, await stageShot('turned')) > 0.02, 'the drag did not turn the model');
    await k.driver.findElement({ css: '.viewer-toolbar button[aria-label="Reset view"]' }).click();
    await sleep(300);
    assert.ok(differing(solid, await stageShot('reset')) < 0.01, 'Reset view does not give the first view again');
  });

  test('a scene whose WebGL context the engine takes away opens again', async () => {
    await show('cube.gltf');
    await waitFor(() => k.script(`return !!document.querySelector('.pane.active .doc-shown .model-hint')`), 'the glTF scene', { timeout: 60000 });
    // The engine keeps 16 contexts: 32 more drop every older one, the scene's and
    // those of models the pane keeps from before.
    await k.script(`window.__oldCanvas = document.querySelector('.pane.active .doc-shown .model-stage canvas');
      window.__extra = Array.from({ length: 32 }, () => document.createElement('canvas').getContext('webgl'));`);
    await waitFor(() => k.script(`const c = document.querySelector('.pane.active .doc-shown .model-stage canvas');
      return !!c && c !== window.__oldCanvas && !!document.querySelector('.pane.active .doc-shown .model-hint');`),
    'the scene opened again', { timeout: 30000 });
    assert.ok(await waitFor(() => drawnBox('reopened'), 'the reopened scene drawn', { timeout: 20000, interval: 1000 }));
  });

  test('models that cannot be shown say why, and nothing is fetched from the web', async () => {
    await show('web.gltf');
    await waitForPane(k, (t) => t.includes('This model could not be shown. THREE.GLTFLoader: Failed to load buffer'),
      'the buffer failure', { timeout: 60000 });
    await show('empty.gltf');
    await waitForPane(k, (t) => t.includes('This model could not be shown. There are no 3D shapes in this file.'),
      'the no-shapes message', { timeout: 60000 });
    assert.equal(beacon.hits.length, 0, `${beacon.hits.length} connections reached the loopback listener`);
    assert.ok(!(await paneText(k)).includes('Drag to turn'));
  });
});
