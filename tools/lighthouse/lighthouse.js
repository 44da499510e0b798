// Lighthouse's installability (PWA) audits of the web build, served as scripts/web.sh --serve
// does, in Debian's Chromium under phone emulation. By hand, not in the tests:
//   cd tools/lighthouse && npm ci && node lighthouse.js
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import lighthouse from 'lighthouse';
import * as chromeLauncher from 'chrome-launcher';

import { serve } from '../../tests/web/harness.js';

const { server, url } = await serve();
const profile = mkdtempSync(join(tmpdir(), 'swish-lighthouse-'));
const flags = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
const chrome = await chromeLauncher.launch({ chromePath: execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(), chromeFlags: flags, userDataDir: false });
try {
  const result = await lighthouse(url, { port: chrome.port, output: 'json', onlyCategories: ['pwa', 'performance'], formFactor: 'mobile', screenEmulation: { mobile: true, width: 412, height: 915, deviceScaleFactor: 2.6, disabled: false } });
  const { categories, audits } = result.lhr;
  for (const [id, c] of Object.entries(categories)) console.log(`${c.title}: ${Math.round(c.score * 100)}`);
  for (const ref of categories.pwa.auditRefs) {
    const a = audits[ref.id];
    if (a.scoreDisplayMode === 'manual') continue;
    console.log(`  ${a.score === 1 ? 'pass' : a.score === null ? 'n/a ' : 'FAIL'}  ${a.id}: ${a.title}`);
  }
  for (const id of ['first-contentful-paint', 'largest-contentful-paint', 'total-byte-weight'])
    console.log(`  ${audits[id].title}: ${audits[id].displayValue}`);
} finally {
  await chrome.kill();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
