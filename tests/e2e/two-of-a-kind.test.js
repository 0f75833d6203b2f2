// Two documents of one kind side by side keep their own view choices.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, newHome, waitFor } from './lib/harness.js';
import { writeText } from './lib/fixtures.js';
import { showDocument } from './lib/page.js';

const T = { timeout: 180000 };

// Per pane: the labels of the checked radio buttons of its shown document and toolbar.
const checked = `return [...document.querySelectorAll('#panes .pane')].map((pane) =>
  [...pane.querySelectorAll('.pane-bar input[type=radio]:checked, .doc-shown input[type=radio]:checked')]
    .map((input) => input.closest('label').textContent.trim()));`;

describe('two documents of one kind in a split', T, () => {
  let k;
  const files = {};
  before(async () => {
    const home = newHome();
    const dir = home.files;
    for (const name of ['north', 'south']) {
      files[`${name}.xlsx`] = path.join(dir, `${name}.xlsx`);
      files[`${name}.md`] = writeText(dir, `${name}.md`, `# ${name}\n\nSome text.\n`);
      files[`${name}.json`] = writeText(dir, `${name}.json`, `{"${name}": [1, 2]}\n`);
    }
    execFileSync('/usr/bin/python3', ['-c', `import sys, openpyxl
for out in sys.argv[1:]:
    wb = openpyxl.Workbook()
    wb.active.title = "First"
    wb.active.append(["a", 1])
    wb.create_sheet("Second").append(["b", 2])
    wb.save(out)`, files['north.xlsx'], files['south.xlsx']]);
    k = await launch({ home, args: Object.values(files) });
  }, { timeout: 90000 });
  after(async () => {
    await k?.close();
  });

  const splitWith = async (first, second) => {
    if (await k.script('return document.querySelectorAll(".pane-bar").length === 2'))
      await k.script('document.querySelector(\'.headerbar-end button[aria-label^="Join"]\').click()');
    await waitFor(() => k.script('return document.querySelectorAll(".pane-bar").length === 0'), 'one pane');
    await showDocument(k, first);
    await k.script('document.querySelector(\'.headerbar-end button[aria-label^="Split"]\').click()');
    await waitFor(() => k.script('return document.querySelectorAll(".pane-bar").length === 2'), 'two pane bars');
    // The second pane takes the keyboard, then the second document.
    await k.driver.findElement({ css: '#pane-1 .pane-title' }).click();
    await waitFor(() => k.script(`const row = document.querySelector('.doc-row .row[title="' + arguments[0] + '"]');
      if (row) row.click();
      return document.querySelector('#pane-1 .pane-title')?.textContent === arguments[1];`, second, path.basename(second)),
    'the second document beside');
    await waitFor(() => k.script(`return document.querySelector('#pane-0 .pane-title')?.textContent === arguments[0]`, path.basename(first)),
      'the first document in the first pane');
  };
  const expectChecked = (want, what) => waitFor(async () => JSON.stringify(await k.script(checked)) === JSON.stringify(want), what,
    { timeout: 30000 }).catch(async (e) => assert.fail(`${e.message}: ${JSON.stringify(await k.script(checked))}`));

  test('each workbook keeps its own current sheet', async () => {
    await splitWith(files['north.xlsx'], files['south.xlsx']);
    await expectChecked([['First'], ['First']], 'a current tab in both panes');
    await k.script(`[...document.querySelectorAll('#pane-1 .doc-shown .sheet-tabs label')].find((l) => l.title === 'Second').click()`);
    await expectChecked([['First'], ['Second']], 'the second sheet in one pane only');
  });

  test('each Markdown file and each JSON file keeps its own view switch', async () => {
    await splitWith(files['north.md'], files['south.md']);
    await expectChecked([['Preview'], ['Preview']], 'Preview in both panes');
    await splitWith(files['north.json'], files['south.json']);
    await expectChecked([['Tree'], ['Tree']], 'Tree in both panes');
  });
});
