// The page around the game on a phone: installable (manifest, icons, offline worker), a loading
// screen that follows the download, failures said in the page, the safe area, silence while
// hidden, full screen on Play, vibration on a goal.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { dist, landscape, locate, nextFrame, portrait, serve, servedBrowser, touch, traceOf, waitForEvent } from './harness.js';
import { decodePng } from './png.js';

const web = servedBrowser();

const phoneAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) Mobile';
const sceneLoaded = () => window.Module && Module.swishTrace && Module.swishTrace.some((l) => l.includes('"ev":"scene"'));

// A page of a browser context of its own (its own cache, storage and service workers).
async function freshPage(viewport = portrait, setup) {
  const context = await web.browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.emulate({ viewport, userAgent: phoneAgent });
  if (setup) await page.evaluateOnNewDocument(setup);
  return { page, context };
}

async function failure(page) {
  await page.waitForSelector('#cover.failed #message h2', { timeout: 60000 });
  return page.evaluate(() => ({
    title: document.querySelector('#message h2').textContent,
    text: document.querySelector('#message').textContent,
    action: document.querySelector('#message button')?.textContent ?? null,
    visible: getComputedStyle(document.getElementById('cover')).opacity === '1',
  }));
}

test('the manifest parses, its icons load at the sizes it claims, the page has a favicon and an Apple touch icon', async () => {
  const { page, context } = await freshPage();
  await page.goto(web.url);
  const m = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const manifestUrl = new URL(link.getAttribute('href'), location.href);
    const manifest = await (await fetch(manifestUrl)).json();
    const size = (src) => new Promise((ok) => {
      const img = new Image();
      img.onload = () => ok(`${img.naturalWidth}x${img.naturalHeight}`);
      img.onerror = () => ok('failed');
      img.src = new URL(src, manifestUrl).href;
    });
    const icons = [];
    for (const i of manifest.icons) icons.push({ ...i, loaded: await size(i.src) });
    const favicon = document.querySelector('link[rel=icon]');
    const apple = document.querySelector('link[rel=apple-touch-icon]');
    return { manifest, icons, favicon: [favicon.getAttribute('sizes'), await size(favicon.getAttribute('href'))],
             apple: await size(apple.getAttribute('href')), ico: (await fetch('favicon.ico')).status,
             viewport: document.querySelector('meta[name=viewport]').content };
  });
  assert.equal(m.manifest.name, 'Swish');
  assert.ok(m.manifest.short_name);
  assert.ok(['standalone', 'fullscreen'].includes(m.manifest.display));
  assert.equal(m.manifest.orientation, 'any');
  assert.ok(m.manifest.start_url);
  assert.match(m.manifest.theme_color, /^#[0-9a-f]{6}$/);
  assert.match(m.manifest.background_color, /^#[0-9a-f]{6}$/);
  for (const i of m.icons) assert.equal(i.loaded, i.sizes, `${i.src} is ${i.sizes}`);
  const sizes = m.icons.map((i) => i.sizes);
  assert.ok(sizes.includes('192x192') && sizes.includes('512x512'), `icon sizes ${sizes}`);
  assert.ok(m.icons.some((i) => i.purpose === 'maskable'), 'a maskable icon');
  assert.equal(m.favicon[1], m.favicon[0], 'the favicon loads at its size');
  assert.equal(m.apple, '180x180');
  assert.equal(m.ico, 200);
  assert.match(m.viewport, /viewport-fit=cover/);
  await context.close();
});

test('the service worker keeps the build: a reload with the network off reaches the menu', async () => {
  const { page, context } = await freshPage();
  await page.goto(`${web.url}?trace=1`);
  await page.waitForFunction(sceneLoaded, { timeout: 60000 });
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
  await page.setOfflineMode(true);
  await page.reload();
  await page.waitForFunction(sceneLoaded, { timeout: 60000 });
  assert.equal((await traceOf(page)).find((e) => e.ev === 'scene').name, 'menu');
  const fromWorker = await page.evaluate(() => performance.getEntriesByType('resource')
    .filter((e) => /\.(wasm|data)$/.test(e.name)).map((e) => e.deliveryType || e.workerStart > 0));
  assert.ok(fromWorker.length === 2 && fromWorker.every(Boolean), 'the wasm and data came through the worker');
  await page.setOfflineMode(false);
  await context.close();
});

test('on a slow link the loading screen shows at once and its bar follows the download until the first frame', async () => {
  const { page, context } = await freshPage({ ...portrait, deviceScaleFactor: 2.6 });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  // 1.6 Mbit/s down, 150 ms round trips.
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 200000, uploadThroughput: 96000 });
  const start = Date.now();
  await page.goto(`${web.url}?trace=1`, { waitUntil: 'domcontentloaded' });
  const seen = [];
  let shot = null;
  while (!(await page.evaluate(sceneLoaded))) {
    const now = await page.evaluate(() => parseFloat(document.getElementById('fill').style.width) || 0);
    if (seen.at(-1) !== now) seen.push(now);
    if (!shot && now > 20 && now < 90) {
      const bar = await page.evaluate(() => { const r = document.getElementById('fill').getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; });
      shot = { img: decodePng(await page.screenshot({ type: 'png' })), bar };
    }
    assert.ok(Date.now() - start < 60000, 'the menu within a minute');
    await new Promise((r) => setTimeout(r, 50));
  }
  console.log(`time to the menu on 1.6 Mbit/s, 150 ms: ${((Date.now() - start) / 1000).toFixed(2)} s`);
  assert.ok(shot, `a screenshot while loading (bar ${seen})`);
  assert.ok(seen.length >= 4 && seen.every((v, i) => i === 0 || v > seen[i - 1]), `the bar moves forward: ${seen}`);
  // Pixels: the bar's fill is the accent and the screen is not flat.
  const { img, bar } = shot;
  const k = img.width / portrait.width;
  const [r, g, b] = img.at((bar.x + bar.w / 2) * k, (bar.y + bar.h / 2) * k);
  assert.ok(r > 200 && g > 120 && b < 110, `the bar's fill is orange (${r}, ${g}, ${b})`);
  const lum = new Set();
  for (let y = 0; y < img.height; y += 97) for (let x = 0; x < img.width; x += 41) lum.add(Math.round(img.at(x, y).slice(0, 3).reduce((a, v) => a + v) / 30));
  assert.ok(lum.size > 6, `not a flat screen (${lum.size} levels)`);
  // The first frame replaces it.
  await page.waitForFunction(() => document.getElementById('cover').classList.contains('gone'), { timeout: 10000 });
  await context.close();
});

test('without WebGL 2 the page says the device cannot draw the game and what to try', async () => {
  const { page, context } = await freshPage(portrait, () => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) { return type === 'webgl2' ? null : get.call(this, type, ...rest); };
  });
  await page.goto(web.url);
  const f = await failure(page);
  assert.match(f.title, /cannot draw Swish/);
  assert.match(f.text, /WebGL 2/);
  assert.match(f.text, /Try/);
  assert.ok(f.visible);
  await context.close();
});

test('a failed download says so with a Retry that loads the game', async () => {
  const { page, context } = await freshPage();
  await page.setRequestInterception(true);
  let block = true;
  page.on('request', (req) => (block && req.url().endsWith('.wasm') ? req.abort('connectionfailed') : req.continue()));
  await page.goto(`${web.url}?trace=1`);
  const f = await failure(page);
  assert.match(f.title, /could not be downloaded/);
  assert.equal(f.action, 'Retry');
  block = false;
  await page.click('#message button');
  await page.waitForFunction(sceneLoaded, { timeout: 60000 });
  await page.waitForFunction(() => document.getElementById('cover').classList.contains('gone'), { timeout: 10000 });
  await context.close();
});

test('a start the game refuses shows its own message in the page', async () => {
  const cases = [
    ['scene=nope', /nope/],
    ['dt=0', /--dt: expected a number of seconds/],
    ['frames=99999999999999999999999', /--frames: expected a whole number/],
    ['seed=1&seed=2', /--seed/],
  ];
  await Promise.all(cases.map(async ([query, said]) => {
    const { page, context } = await freshPage();
    await page.goto(`${web.url}?${query}`);
    const f = await failure(page);
    assert.match(f.title, /cannot start/, query);
    assert.match(f.text, said, query);
    await context.close();
  }));
});

test('an error in the running game says so with a Reload', async () => {
  const { page, context } = await freshPage();
  page.removeAllListeners('pageerror');
  await page.goto(`${web.url}?trace=1`);
  await page.waitForFunction(sceneLoaded, { timeout: 60000 });
  await page.evaluate(() => {  // an uncaught error of the page's own scripts
    const s = document.createElement('script');
    s.textContent = "setTimeout(function () { throw new Error('the game broke'); });";
    document.body.appendChild(s);
  });
  const f = await failure(page);
  assert.match(f.title, /stopped/);
  assert.match(f.text, /the game broke/);
  assert.equal(f.action, 'Reload');
  await context.close();
});

test('with a notch the score label moves inside the safe area, in both orientations', async () => {
  const { page, context } = await freshPage();
  await page.goto(`${web.url}?scene=game&trace=1`);
  await page.waitForFunction(sceneLoaded, { timeout: 60000 });
  const cdp = await page.createCDPSession();
  const settle = () => page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(ok)))));
  const cases = [
    ['portrait', portrait, { top: 48, left: 0, right: 0, bottom: 34 }, 'y', 48],
    ['landscape', landscape, { top: 0, left: 48, right: 48, bottom: 21 }, 'x', 48],
  ];
  for (const [name, viewport, insets, axis, inset] of cases) {
    await page.setViewport(viewport);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 0, left: 0, right: 0, bottom: 0 } });
    await settle();
    const plain = await locate(page, 'ScoreText');
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
    await settle();
    const safe = await locate(page, 'ScoreText');
    const pause = await locate(page, 'OptionsButton');
    assert.ok(plain && safe && pause, name);
    assert.ok(Math.abs(safe[axis] - plain[axis] - inset) < 1.5, `${name}: the score moved ${safe[axis] - plain[axis]} px for an inset of ${inset}`);
    if (axis === 'x') assert.ok(pause.x < viewport.width - 48, `${name}: the pause button clear of the right inset (${pause.x})`);
    else assert.ok(pause.y > 48, `${name}: the pause button below the notch (${pause.y})`);
  }
  const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  assert.deepEqual(canvas, [Math.round(landscape.width * landscape.deviceScaleFactor), Math.round(landscape.height * landscape.deviceScaleFactor)],
    'the court still fills the screen');
  await context.close();
});

test('a hidden page leaves every audio context not running, and brings them back when shown', async () => {
  const { page, context } = await freshPage();
  await page.goto(`${web.url}?trace=1`);
  await page.waitForFunction(sceneLoaded, { timeout: 60000 });
  await page.waitForFunction(() => Module.swishAudioContexts.length > 0 && Module.swishAudioContexts.every((c) => c.state === 'running'), { timeout: 10000 });
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await page.waitForFunction(() => Module.swishAudioContexts.every((c) => c.state !== 'running'), { timeout: 5000 });
  await setHidden(false);
  await page.waitForFunction(() => Module.swishAudioContexts.every((c) => c.state === 'running'), { timeout: 5000 });
  await context.close();
});

const spies = () => {
  window.swishSpy = { fullscreen: 0, vibrations: [] };
  Element.prototype.requestFullscreen = function () { window.swishSpy.fullscreen++; return Promise.resolve(); };
  Navigator.prototype.vibrate = function (p) { window.swishSpy.vibrations.push(p); return true; };
};
const spied = (page) => page.evaluate(() => JSON.parse(JSON.stringify(window.swishSpy)));

test('the press on Play asks for full screen', async () => {
  const { page, context } = await freshPage(portrait, spies);
  await page.goto(`${web.url}?trace=1`);
  await page.waitForFunction(sceneLoaded, { timeout: 60000 });
  assert.equal((await spied(page)).fullscreen, 0);
  await touch(page, [await locate(page, 'PlayButton')]);
  await waitForEvent(page, (e) => e.ev === 'scene' && e.name === 'game');
  assert.equal((await spied(page)).fullscreen, 1, 'the press on Play asked for full screen');
  await context.close();
});

test('a goal vibrates, and not once the switch is off', async () => {
  const { page, context } = await freshPage(portrait, spies);
  await page.goto(`${web.url}?scene=game&trace=1&autoplay=1&seed=3`);
  await page.waitForFunction(sceneLoaded, { timeout: 60000 });
  const goals = async () => (await traceOf(page)).filter((e) => e.ev === 'text' && e.obj === 'ScoreText' && e.text !== '0').length;
  await page.waitForFunction(() => window.swishSpy.vibrations.length > 0, { timeout: 60000 });
  assert.ok(await goals() > 0, 'a goal was scored');
  assert.deepEqual((await spied(page)).vibrations[0], [35]);

  // The switch in the options panel turns it off. The built-in player plays on beside the test:
  // it shares the one pointer with the finger, so a tap that lands mid-swipe is lost, and it
  // closes a panel left open a while, so on a slow machine the switch may come too late. Each is
  // tried again, as a person would; waits are counted in the game's frames, not in seconds.
  const seen = async (test) => (await traceOf(page)).some(test);
  const panelOpen = async () => (await traceOf(page)).filter((e) => e.ev === 'active' && e.obj === 'OptionsPanel').at(-1)?.on === true;
  const switchedOff = (e) => e.ev === 'settings' && e.key === 'vibration' && e.v === 0;
  const frames = async (n, done) => {
    for (let f = 0; f < n && !(await done()); ++f) await nextFrame(page);
  };
  for (let tries = 0; !(await seen(switchedOff)); ++tries) {
    assert.ok(tries < 8, 'the switch was turned off');
    if (!(await panelOpen())) {
      await touch(page, [await locate(page, 'OptionsButton')]);
      await frames(10, panelOpen);
      continue;
    }
    // Tapped where it rests once the panel has grown in.
    let at = await locate(page, 'VibrationSwitch');
    for (let f = 0; f < 30; ++f) {
      await nextFrame(page);
      const now = await locate(page, 'VibrationSwitch');
      if (now && at && now.x === at.x && now.y === at.y) break;
      at = now;
    }
    if (at) await touch(page, [at]);
    await frames(10, () => seen(switchedOff));
  }
  if (await panelOpen()) await touch(page, [await locate(page, 'CloseButton')]);
  const before = (await spied(page)).vibrations.length, goalsBefore = await goals();
  const until = Date.now() + 60000;
  while ((await goals()) <= goalsBefore && Date.now() < until) await new Promise((r) => setTimeout(r, 200));
  assert.ok((await goals()) > goalsBefore, 'another goal with the switch off');
  assert.equal((await spied(page)).vibrations.length, before, 'no vibration with the switch off');
  await context.close();
});

test('a new build is fetched in the background and takes over on the next start, not during a visit', async () => {
  // A copy of the site of its own, made into another build below.
  const site = mkdtempSync(join(tmpdir(), 'swish-site-'));
  cpSync(dist, site, { recursive: true });
  const own = await serve(site);
  const context = await web.browser.createBrowserContext();
  try {
    const open = async (path = '?trace=1') => {
      const page = await context.newPage();
      await page.emulate({ viewport: portrait, userAgent: phoneAgent });
      await page.goto(own.url + path);
      return page;
    };
    const marker = (page) => page.evaluate(() => document.documentElement.outerHTML.includes('second build'));
    const first = await open();
    await first.waitForFunction(sceneLoaded, { timeout: 60000 });
    await first.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });

    // The next build: another page and another worker.
    for (const f of ['index.html', 'sw.js']) for (const c of ['.br', '.gz']) rmSync(join(site, f + c), { force: true });
    writeFileSync(join(site, 'index.html'), readFileSync(join(site, 'index.html'), 'utf8').replace('</body>', '<!-- second build --></body>'));
    writeFileSync(join(site, 'sw.js'), readFileSync(join(site, 'sw.js'), 'utf8').replace(/var VERSION = '[^']*'/, "var VERSION = 'second'"));

    await first.reload();
    await first.waitForFunction(sceneLoaded, { timeout: 60000 });
    assert.equal(await marker(first), false, 'a reload during the visit keeps the build it started with');
    await first.waitForFunction(async () => (await navigator.serviceWorker.getRegistration()).waiting !== null, { timeout: 30000 });
    await first.close();

    // With the game closed the new worker takes over and drops the old build's copies.
    const probe = await open('manifest.webmanifest');
    await probe.waitForFunction(async () => { const k = await caches.keys(); return k.length === 1 && k[0] === 'swish-second'; }, { timeout: 30000 });
    await probe.close();
    const next = await open();
    await next.waitForFunction(sceneLoaded, { timeout: 60000 });
    assert.equal(await marker(next), true, 'the next start runs the new build');
  } finally {
    await context.close();
    own.server.close();
    rmSync(site, { recursive: true, force: true });
  }
});
