// Whether a program that was just given a hostile document is still well:
// the page answers a script soon and the web process is within its budget.
import assert from 'node:assert/strict';
import { webProcessRss } from './harness.js';

export async function stillWell(k, what, budget) {
  const start = Date.now();
  await k.script('return 1');
  const took = Date.now() - start;
  assert.ok(took < 10000, `the page took ${took} ms to answer after ${what}`);
  const rss = webProcessRss(k.pid);
  assert.ok(rss > 0, 'a web process to measure');
  console.log(`${what}: the page answered in ${took} ms; web process ${Math.round(rss / 2 ** 20)} MB`);
  assert.ok(rss < budget, `the web process holds ${Math.round(rss / 2 ** 20)} MB after ${what}`);
}
