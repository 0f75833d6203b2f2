// The sheet and data viewers on files made by real tools.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { launch, newHome, waitFor } from './lib/harness.js';
import { showDocument, statusText } from './lib/page.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const T = { timeout: 300000 };

// The rendered rows of the shown grid: row head → cell texts in column order.
const gridRows = `const pane = document.querySelector('.pane.active .doc-shown');
  const out = {};
  for (const row of pane.querySelectorAll('.sheet-row')) {
    const head = row.querySelector('.sheet-rowhead').textContent;
    out[head] = [...row.querySelectorAll('.sheet-cell')]
      .sort((a, b) => parseFloat(a.style.left) - parseFloat(b.style.left))
      .map((c) => c.textContent);
    while (out[head].length && out[head][out[head].length - 1] === '') out[head].pop();
  }
  return out;`;

// The last row head fully inside the grid's view. Row elements are recycled,
// so their order in the page means nothing; a hit test at the bottom edge
// meets the overlay scroll bar.
const bottomHead = `const s = document.querySelector('.pane.active .doc-shown .sheet-scroll');
  const bottom = s.getBoundingClientRect().top + s.clientHeight + 0.5;
  let last = null;
  for (const h of s.querySelectorAll('.sheet-canvas > .sheet-row .sheet-rowhead'))
    if (h.getBoundingClientRect().bottom <= bottom && (last === null || Number(h.textContent) > Number(last))) last = h.textContent;
  return last;`;

describe('sheets and data', T, () => {
  let k;
  const files = {};
  before(async () => {
    const home = newHome();
    const dir = home.files;
    execFileSync('bash', [path.join(here, '..', 'fixtures', 'sheets', 'make.sh'), dir], { stdio: 'ignore', timeout: 240000 });
    // big.db first: it is shown before any sheet, with only the data viewer's styles loaded.
    for (const name of ['big.db', 'same.csv', 'same.xlsx', 'same.ods', 'fix.db', 'fix.parquet', 'three.xlsx', 'truncated.xlsx'])
      files[name] = path.join(dir, name);
    files.million = path.join(dir, 'rows.csv');
    execFileSync('/usr/bin/python3', ['-c', `import sys
with open(sys.argv[1], 'w') as f:
    f.write('a,b,c\\n')
    f.writelines(f'{i},x{i},{i*1.5}\\n' for i in range(2 * 10**6))`, files.million]);
    k = await launch({ home, args: Object.values(files), env: { LANG: 'en_US.UTF-8', LC_ALL: '' } });
  }, { timeout: 300000 });
  after(async () => {
    await k?.close();
  });

  const rowsOf = async (file, first) => {
    await showDocument(k, file);
    return waitFor(async () => {
      const rows = await k.script(gridRows);
      return rows[first] && rows[first].length ? rows : null;
    }, `the cells of ${path.basename(file)}`, { timeout: 60000 });
  };

  test('a big table shows its count, the row limit and ends at row 100001', async () => {
    await showDocument(k, files['big.db']);
    await waitFor(async () => /250,000 rows/.test(await statusText(k)), 'the row count', { timeout: 60000 });
    assert.match(await statusText(k), /showing the first 100,000/);
    await k.script(`const s = document.querySelector('.pane.active .doc-shown .sheet-scroll'); s.scrollTop = s.scrollHeight;`);
    await waitFor(async () => (await k.script(bottomHead)) === '100001', 'row 100001 at the bottom', { timeout: 10000 });
  });

  test('a CSV, an xlsx and an ods of the same data show the same cells', async () => {
    const csv = await rowsOf(files['same.csv'], '1');
    assert.deepEqual(csv['1'], ['name', 'count', 'price', 'day', 'ok']);
    assert.deepEqual(csv['2'], ['apple', '3', '1.5', '2024-05-01', 'yes']);
    for (const name of ['same.xlsx', 'same.ods']) {
      const book = await rowsOf(files[name], '1');
      for (const r of ['1', '2', '3', '4']) assert.deepEqual(book[r], csv[r], `${name} row ${r}`);
    }
    assert.match(await statusText(k), /4 rows × 5 columns/);
  });

  test('a workbook of three sheets shows its tabs, and a damaged one the reason', async () => {
    await rowsOf(files['three.xlsx'], '1');
    assert.match(await statusText(k), /3 sheets/);
    await k.script(`[...document.querySelectorAll('.pane.active .doc-shown .sheet-tabs label')].find((l) => l.title === 'Third').click()`);
    await waitFor(async () => (await k.script(gridRows))['1']?.[0] === 'third', 'the third sheet');
    await showDocument(k, files['truncated.xlsx']);
    await waitFor(async () => (await k.script(`return document.querySelector('.pane.active .doc-shown .viewer-message')?.textContent ?? ''`))
      .includes('Could not read this workbook. '), 'the workbook failure');
  });

  test('a SQLite database lists its tables and shows a big integer exactly', async () => {
    await showDocument(k, files['fix.db']);
    const options = await waitFor(() => k.script(`const s = document.querySelector('.data-pick');
      return s ? [...s.options].map((o) => o.textContent) : null;`), 'the table picker', { timeout: 30000 });
    assert.deepEqual(options, ['a', 'b', 'we"ird', 'c']);
    const rows = await waitFor(async () => {
      const r = await k.script(gridRows);
      return r['4'] ? r : null;
    }, 'the values of a');
    assert.deepEqual(rows['1'], ['v']);
    assert.deepEqual(rows['3'], ['‹16 bytes›']);
    assert.deepEqual(rows['4'], ['9007199254740993']);
    const centred = await k.script(`return [...document.querySelectorAll('.pane.active .doc-shown .sheet-cell.center')].some((c) => c.textContent === '‹16 bytes›')`);
    assert.ok(centred);
  });

  test('a Parquet file shows its columns', async () => {
    const rows = await rowsOf(files['fix.parquet'], '1');
    assert.deepEqual(rows['1'], ['id', 'name', 'at', 'ok', 'meta']);
    assert.equal(rows['2'][0], '9007199254740993');
  });

  test('the last row of a 2 M-row CSV can be scrolled to, and small steps move one row at a time', async () => {
    await rowsOf(files.million, '2');
    await waitFor(async () => /2,?000,?001 rows/.test(await statusText(k)), 'the row count', { timeout: 60000 });
    await k.script(`const s = document.querySelector('.pane.active .doc-shown .sheet-scroll'); s.scrollTop = s.scrollHeight;`);
    await waitFor(async () => (await k.script(bottomHead)) === '2000001', 'row 2000001 at the bottom', { timeout: 10000 });
    const cells = await k.script(gridRows);
    assert.deepEqual(cells['2000001'], ['1999999', 'x1999999', '2999998.5']);
    // From the middle, steps of 40 px never go back and never skip a row.
    const heads = await k.asyncScript(`const done = arguments[arguments.length - 1];
      const s = document.querySelector('.pane.active .doc-shown .sheet-scroll');
      s.scrollTop = s.scrollHeight / 2;
      const r = s.getBoundingClientRect();
      const head = () => Number(document.elementFromPoint(r.left + 5, r.top + 2 * parseFloat(getComputedStyle(s).getPropertyValue('--sheet-row')) + 3)
        ?.closest('.sheet-rowhead')?.textContent);
      const out = [];
      let i = 0;
      const step = () => {
        out.push(head());
        if (++i > 80) return done(out);
        s.scrollTop += 40;
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);`);
    // The rows of the jump may take a frame or two to be placed.
    const from = heads.findIndex((h) => Number.isFinite(h));
    assert.ok(from >= 0 && from <= 3, `no row under the point for ${from} frames`);
    for (let i = from + 1; i < heads.length; i++) {
      const d = heads[i] - heads[i - 1];
      assert.ok(d >= 0 && d <= 2, `step ${i}: ${heads[i - 1]} → ${heads[i]}`);
    }
    assert.ok(heads[heads.length - 1] - heads[from] > 100, `moved from ${heads[from]} to ${heads[heads.length - 1]}`);
  });
});
