// The PDF Contents menu: each entry brings its heading to the top of the view.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { launch, newHome, sleep, waitFor } from './lib/harness.js';
import { have } from './lib/fixtures.js';
import { showDocument } from './lib/page.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const T = { timeout: 180000 };
const H = { timeout: 150000 };

// Where the entry's top lies below the desk's top edge once the desk rests,
// and whether the desk is scrolled to its end (where a low heading cannot rise).
const placeOf = `const [page, frac] = arguments;
  const desk = document.querySelector('.pane.active .doc-shown .pdf-desk');
  const box = desk?.querySelector('.pdf-page[data-page="' + (page + 1) + '"]');
  if (!box) return null;
  const d = desk.getBoundingClientRect();
  const p = box.getBoundingClientRect();
  return { below: p.top - d.top + frac * p.height, scrollTop: desk.scrollTop,
    atEnd: desk.scrollTop + desk.clientHeight >= desk.scrollHeight - 2,
    end: [desk.scrollTop, desk.clientHeight, desk.scrollHeight] };`;

describe('PDF contents', T, () => {
  let k;
  const docs = [];
  before(async () => {
    const home = newHome();
    const kinds = path.join(home.files, 'kinds.pdf');
    execFileSync('/usr/bin/python3', [path.join(here, 'fixtures', 'make_outline_pdf.py'), kinds]);
    // /XYZ with a top, /FitH with a top, /XYZ with a null top, /Fit.
    const tops = [430, 610, null, null];
    docs.push({ file: kinds, entries: tops.map((top, i) => ({ title: `Entry ${i + 1}`, page: i, frac: top ? (792 - top) / 792 : 0 })) });
    if (have('soffice')) {
      const printed = execFileSync('/usr/bin/python3', [path.join(here, 'fixtures', 'make_headings_pdf.py'), home.files]);
      docs.push({ file: path.join(home.files, 'headings.pdf'), entries: JSON.parse(printed) });
    }
    k = await launch({ home, args: docs.map((d) => d.file) });
  }, H);
  after(async () => {
    await k?.close();
  });

  async function pick(title) {
    const button = await waitFor(async () => {
      const b = await k.driver.findElement({ css: '.viewer-toolbar button[aria-label="Contents"]' });
      return (await b.isEnabled()) && b;
    }, 'the Contents button', { timeout: 30000 });
    await button.click();
    const row = await waitFor(
      () => k.driver.findElement({ xpath: `//div[contains(@class,"contents-menu")]//button[.//span[.="${title}"]]` }),
      `the row "${title}"`,
    );
    await row.click();
  }

  // The place once two reads 300 ms apart agree: a late relayout would move it.
  async function restingPlace(entry) {
    let last = null;
    return waitFor(async () => {
      await sleep(300);
      const now = await k.script(placeOf, entry.page, entry.frac);
      const same = now && last && now.scrollTop === last.scrollTop && Math.abs(now.below - last.below) < 0.5;
      last = now;
      return same && now;
    }, `the desk to rest at "${entry.title}"`, { timeout: 20000 });
  }

  test('every entry puts its heading at the top edge of the view, not above it', async () => {
    assert.ok(docs.length === 2 || !have('soffice'), 'both fixtures');
    for (const doc of docs) {
      await showDocument(k, doc.file, { timeout: 30000 });
      // Last first: the first pick lands while the other pages' sizes may still be coming.
      for (const entry of [...doc.entries].reverse()) {
        await pick(entry.title);
        const place = await restingPlace(entry);
        const where = `${path.basename(doc.file)} "${entry.title}": its top ${place.below.toFixed(1)}px below the view's top (${place.end})`;
        assert.ok(place.below >= -0.5, where);
        // A page top shows half the gap above it; a heading comes to the edge
        // unless the desk ends first.
        if (!place.atEnd) assert.ok(place.below <= (entry.frac === 0 ? 10 : 3), where);
      }
    }
  });
});
