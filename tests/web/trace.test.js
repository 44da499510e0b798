// One autoplayed minute of the web build gives the same trace under Node and in the browser,
// and the best score it writes is there after a reload, even beside an unreadable entry.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { test } from 'node:test';

import { linked, portrait, servedBrowser, traceOf } from './harness.js';

const run = { autoplay: '1', seed: '3', seconds: '60' };

const web = servedBrowser();

function nodeTrace() {
  // Node 20's fetch cannot read a local .wasm file; the module then reads it from disk.
  const out = execFileSync('node', ['--no-experimental-fetch', join(linked, 'swish.js'), '--headless', '--autoplay',
    '--seed', run.seed, '--seconds', run.seconds, '--trace', '-', '--settings', '/settings/settings.json', '--assets', '/assets'],
  { cwd: linked, encoding: 'utf8', maxBuffer: 64 << 20 });  // the data file is found beside it
  return out.split('\n').filter((l) => l.startsWith('{'));
}

test('an autoplayed minute traces the same under Node and in the browser; its best score survives a reload and a broken entry beside it', async () => {
  const expected = nodeTrace();
  assert.ok(expected.some((l) => l.includes('"ev":"spawn"')), 'the built-in player shot');
  assert.ok(expected.at(-1).includes('"ev":"end"'));

  const context = await web.browser.createBrowserContext();  // storage of its own: a first visit
  const page = await context.newPage();
  await page.emulate({ viewport: portrait, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' });
  await page.goto(`${web.url}?headless=1&trace=1&autoplay=${run.autoplay}&seed=${run.seed}&seconds=${run.seconds}`);
  await page.waitForFunction(() => window.Module && Module.swishExitCode !== undefined, { timeout: 120000 });
  assert.equal(await page.evaluate(() => Module.swishExitCode), 0);
  const actual = await page.evaluate(() => Module.swishTrace.slice());
  assert.equal(actual.length, expected.length, 'as many trace lines');
  for (let i = 0; i < expected.length; ++i) assert.equal(actual[i], expected[i], `trace line ${i + 1}`);

  // The run raised the best score; the settings reached IndexedDB, and a reload shows them.
  const best = Math.max(...expected.map((l) => JSON.parse(l)).filter((e) => e.ev === 'settings' && e.key === 'Best').map((e) => e.v));
  assert.ok(best > 0, 'the minute scored');
  await page.waitForFunction(() => Module.swishStorageSaves > 0, { timeout: 10000 });
  // An entry of the settings folder that cannot be read, sorted before the settings file, put
  // there from a page of the site that does not run the game (which would write it away).
  await page.goto(`${web.url}manifest.webmanifest`);
  await page.evaluate(() => new Promise((ok, fail) => {
    const open = indexedDB.open('/settings');
    open.onerror = () => fail(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
      tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33206, contents: 42 }, '/settings/.broken');
      tx.oncomplete = () => { open.result.close(); ok(); };
      tx.onerror = () => fail(tx.error);
    };
  }));
  await page.goto(`${web.url}?trace=1`);
  // The menu's best-score label counts up to the stored best.
  await page.waitForFunction((b) => window.Module && Module.swishTrace && Module.swishTrace.some(
    (l) => l.includes('"obj":"BestValue"') && l.includes(`"text":"${b}"`)), { timeout: 60000 }, best);
  assert.equal((await traceOf(page)).find((e) => e.ev === 'scene').name, 'menu');
  await context.close();
});
