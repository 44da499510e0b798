// Serves the packed web build on 127.0.0.1 with the project's own server (the one
// `scripts/web.sh --serve` runs) and opens it in Debian's headless Chromium (WebGL 2 on
// SwiftShader) under phone emulation, through puppeteer-core (no browser download).
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';

const root = resolve(import.meta.dirname, '../..');
export const dist = join(root, 'build/web/dist');
export const linked = join(root, 'build/web/out');  // the linker's unhashed files, run under Node

// The page's own list of the build's hashed file names.
export function buildFiles() {
  const page = readFileSync(join(dist, 'index.html'), 'utf8');
  return JSON.parse(page.match(/var swishBuild = (\{.*\});/)[1]);
}

export function serve(site = dist) {
  if (!existsSync(join(dist, 'index.html')) || !existsSync(join(linked, 'swish.wasm')))
    throw new Error(`no web build in ${dist}: run scripts/web.sh`);
  const child = spawn('python3', [join(root, 'tools/web_serve.py'), site, '127.0.0.1:0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((ok, fail) => {
    let out = '';
    child.on('error', fail);
    child.on('exit', (code) => fail(new Error(`the server stopped (${code})`)));
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/serving (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) ok({ server: { close: () => child.kill() }, url: m[1] });
    });
  });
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

// The served site and one browser for a whole test file, from its first test to its last:
// `web.url`, `web.browser`.
export function servedBrowser() {
  const web = {};
  before(async () => {
    Object.assign(web, await serve());
    Object.assign(web, await launch());
  });
  after(async () => {
    await web.close?.();
    web.server?.close();
  });
  return web;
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
// `beforeLoad`: a function run in the page before any of its own scripts.
export async function openGame(browser, url, viewport, query = 'trace=1', beforeLoad = null) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.emulate({ viewport, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) Mobile' });
  await page.goto(`${url}?${query}`);
  await page.waitForFunction(() => window.Module && Module.swishTrace && Module.swishTrace.some((l) => l.includes('"ev":"scene"')), { timeout: 60000 });
  // The loading screen has faded away from over the game.
  await page.waitForFunction(() => getComputedStyle(document.getElementById('cover')).opacity === '0', { timeout: 10000 });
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
export function nextFrame(page) {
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
