// Serves the web build on 127.0.0.1 and opens it in Debian's headless Chromium (WebGL 2 on
// SwiftShader) under phone emulation, through puppeteer-core (no browser download).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';

export const dist = resolve(import.meta.dirname, '../../build/web/dist');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

export function serve() {
  if (!existsSync(join(dist, 'swish.wasm'))) throw new Error(`no web build in ${dist}: run scripts/web.sh`);
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^\/+/, '') || 'index.html';
    const file = join(dist, path);
    if (!file.startsWith(dist) || !existsSync(file)) { res.writeHead(404).end(); return; }
    res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    res.end(readFileSync(file));
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok({ server, url: `http://127.0.0.1:${server.address().port}/` })));
}

function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'swish-chromium-'));
  const args = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root cannot sandbox
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, userDataDir: profile });
  // Every page's GL complaints, whichever test opened it: any one of them fails the run.
  browser.on('targetcreated', async (target) => {
    const page = await target.page();
    page?.on('console', (m) => { if (/GL_INVALID|WebGL:/.test(m.text())) glErrors.push(`${page.url()}: ${m.text()}`); });
  });
  const close = async () => {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
    assertNoGlErrors();
  };
  return { browser, close };
}

const glErrors = [];
// Fails on what the GL reported since the last look.
export function assertNoGlErrors() {
  const seen = glErrors.splice(0);
  if (seen.length) throw new Error(`the GL reported errors:\n${seen.join('\n')}`);
}

export const portrait = { width: 412, height: 915, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: false };
export const landscape = { width: 915, height: 412, deviceScaleFactor: 1.5, isMobile: true, hasTouch: true, isLandscape: true };

// Opens the game with page options; resolves once the first scene has loaded and drawn.
export async function openGame(browser, url, viewport, query = 'trace=1') {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.emulate({ viewport, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) Mobile' });
  await page.goto(`${url}?${query}`);
  await page.waitForFunction(() => window.Module && Module.swishTrace && Module.swishTrace.some((l) => l.includes('"ev":"scene"')), { timeout: 60000 });
  await nextFrame(page);
  assertNoGlErrors();  // most likely on the first frame
  return page;
}

export async function traceOf(page) {
  return (await page.evaluate(() => Module.swishTrace.slice())).map((l) => JSON.parse(l));
}

export async function waitForEvent(page, test, timeout = 30000) {
  const start = Date.now();
  for (;;) {
    const hit = (await traceOf(page)).find(test);
    if (hit) return hit;
    if (Date.now() - start > timeout) throw new Error(`timed out waiting for a trace event (${test})`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export async function locate(page, name) {
  return page.evaluate((n) => Module.swishLocate(n), name);
}

// Resolves once the game has run at least one more frame (its loop runs on animation frames).
function nextFrame(page) {
  return page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
}

// Real touch events through the DevTools protocol, as a phone's finger makes them: a press, the
// moves and the release, each in a frame of its own however slowly the page draws.
export async function touch(page, points) {
  const cdp = await page.createCDPSession();
  const [first, ...rest] = points;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: first.x, y: first.y }] });
  for (const p of rest) {
    await nextFrame(page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: p.x, y: p.y }] });
  }
  await nextFrame(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}
