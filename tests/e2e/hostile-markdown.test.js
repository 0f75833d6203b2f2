// Markdown made to hurt: a style bomb, a deep quote, a paragraph of emphasis
// marks, and custom properties that would carry web addresses into image-set().
// The page keeps answering, the web process stays small, nothing reaches the web.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launch, newHome, sleep, waitFor, webProcessRss } from './lib/harness.js';
import { startBeacon, writeText } from './lib/fixtures.js';
import { showDocument } from './lib/page.js';

const T = { timeout: 240000 };
const H = { timeout: 90000 };
// Far above what the page needs for these files, far below what the bombs took.
const RSS_BUDGET = 1536 * 1024 * 1024;
const ANSWER_WITHIN = 10000;

// 400 boxes inside each other, each with wide blurred shadows: about 32 KB;
// and as many with the most shadow a document may keep.
const WIDE = 'box-shadow:0 0 400px 200px rgba(0,0,0,.2),0 0 300px 90px #f003';
const LARGEST_KEPT = `box-shadow:${Array(4).fill('0 0 32px 32px #0003').join(',')}`;
function styleBomb(shadow) {
  const open = `<div style="${shadow};padding:1px">`;
  return `# Boxes\n\n${open.repeat(400)}innermost${'</div>'.repeat(400)}\n\nAfter the boxes.\n`;
}

function customProperties(port) {
  const web = `https://127.0.0.1:${port}`;
  const box = 'width:24px;height:24px';
  return `# Custom properties

<div style="--u:'${web}/a.png'"><p style="background-image:image-set(var(--u) 1x);${box}">a</p></div>
<div style="--v:'${web}/b.png'"><p style="background-image:-webkit-image-set(var(--v) 1x);${box}">b</p></div>
<div style="--w:url(${web}/c.png)"><p style="background:var(--w);${box}">c</p></div>
<div style="--x:'${web}/d.png'"><ul><li style="list-style-image:image-set(var(--x) 1x)">d</li></ul></div>
<div style="--y:'${web}/e.png'"><p style="border:8px solid;border-image-source:image-set(var(--y) 1x);${box}">e</p></div>
<p style="background-image:image-set('${web}/f.png' 1x);${box}">f</p>

Text after the boxes.
`;
}

describe('hostile Markdown', T, () => {
  let k;
  let beacon;
  const files = {};
  before(async () => {
    const home = newHome();
    beacon = await startBeacon();
    const dir = home.files;
    files.bomb = writeText(dir, 'boxes.md', styleBomb(WIDE));
    files.kept = writeText(dir, 'kept-boxes.md', styleBomb(LARGEST_KEPT));
    files.quote = writeText(dir, 'quote.md', '>'.repeat(48 * 1024) + ' deep\n');
    files.marks = writeText(dir, 'marks.md', '*a'.repeat(24 * 1024) + '\n');
    files.custom = writeText(dir, 'custom.md', customProperties(beacon.port));
    k = await launch({ home, args: [files.bomb, files.kept, files.quote, files.marks, files.custom] });
  }, H);
  after(async () => {
    await k?.close();
    beacon?.close();
  });

  const show = (file) => showDocument(k, file);

  // What the pane shows once the viewer is done: its message or the rendered block.
  const shown = () => k.script(`const pane = document.querySelector('.pane.active .doc-shown');
    const message = pane?.querySelector('.viewer-message[role=alert]');
    const body = pane?.querySelector('.markdown-body');
    return message ? { message: message.innerText } : body && body.childElementCount ? { body: body.innerText } : null;`);

  async function answersSoon() {
    const start = Date.now();
    await k.script('return 1');
    const took = Date.now() - start;
    assert.ok(took < ANSWER_WITHIN, `the page took ${took} ms to answer`);
  }

  for (const [name, key, shadow] of [
    ['a style bomb', 'bomb', 'none'],
    ['boxes with the most shadow kept', 'kept', /32px/],
  ]) {
    test(`${name}: the text shows, the page answers and the web process stays small`, async () => {
      await show(files[key]);
      const result = await waitFor(shown, `the ${key} document`, { timeout: 60000 });
      assert.match(result.body ?? '', /innermost/);
      // Painting happens after layout: give it time, then probe.
      await sleep(2000);
      await answersSoon();
      const kept = await k.script(`const inner = [...document.querySelectorAll('.pane.active .doc-shown .markdown-body div')].at(-1);
        return { shadow: getComputedStyle(inner).boxShadow, contain: getComputedStyle(document.querySelector('.pane.active .doc-shown .markdown')).contain };`);
      if (typeof shadow === 'string') assert.equal(kept.shadow, shadow);
      else assert.match(kept.shadow, shadow);
      assert.match(kept.contain, /paint/);
      const rss = webProcessRss(k.pid);
      assert.ok(rss > 0 && rss < RSS_BUDGET, `web process at ${Math.round(rss / 1048576)} MB`);
    });
  }

  for (const [name, key, sentence] of [
    ['a deep quote', 'quote', /nests quotes or lists too deeply/],
    ['a paragraph of emphasis marks', 'marks', /too many emphasis marks/],
  ]) {
    test(`${name} shows the viewer's own message and the page answers`, async () => {
      await show(files[key]);
      const result = await waitFor(shown, `the viewer's answer for ${name}`, { timeout: 60000 });
      assert.match(result.message ?? '', sentence);
      assert.doesNotMatch(result.message, /report this to|marked|call stack/i);
      await answersSoon();
      assert.ok(webProcessRss(k.pid) < RSS_BUDGET);
    });
  }

  test('custom properties carry no address into image-set', async () => {
    await show(files.custom);
    const result = await waitFor(shown, 'the custom properties document', { timeout: 60000 });
    assert.match(result.body ?? '', /Text after the boxes/);
    // Long enough for any picture load to have reached the listener.
    await sleep(3000);
    assert.equal(beacon.hits.length, 0, `${beacon.hits.length} connections reached the loopback listener`);
  });
});
