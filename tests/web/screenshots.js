// Pictures of the page around the game for docs/img (not a test): the loading screen, the
// failure messages and the match's HUD on a notched phone, as a player sees them.
//
//   node tests/web/screenshots.js        (after scripts/web.sh)
// The game draws its scene at full scale here, as the window's screenshots do: adapting, it
// would follow how busy the machine happened to be.
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';

import { landscape, launch, portrait, serve, touch } from './harness.js';

const out = resolve(import.meta.dirname, '../../docs/img');
mkdirSync(out, { recursive: true });
const phone = { ...portrait, deviceScaleFactor: 1.5 };
const sceneLoaded = () => window.Module && Module.swishTrace && Module.swishTrace.some((l) => l.includes('"ev":"scene"'));

const { server, url } = await serve();
const { browser, close } = await launch();
async function page(viewport, setup) {
  const context = await browser.createBrowserContext();
  const p = await context.newPage();
  await p.emulate({ viewport, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) Mobile' });
  if (setup) await p.evaluateOnNewDocument(setup);
  return { p, context };
}
async function save(p, name) {
  await p.screenshot({ path: join(out, name) });
  console.log(`wrote docs/img/${name}`);
}
try {
  {  // the loading screen, part way through a slow download
    const { p, context } = await page(phone);
    const cdp = await p.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 200000, uploadThroughput: 96000 });
    await p.goto(url, { waitUntil: 'domcontentloaded' });
    await p.waitForFunction(() => parseFloat(document.getElementById('fill').style.width) >= 45, { timeout: 60000 });
    await save(p, 'web-loading.png');
    await context.close();
  }
  {  // no WebGL 2
    const { p, context } = await page(phone, () => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (t, ...r) { return t === 'webgl2' ? null : get.call(this, t, ...r); };
    });
    await p.goto(url);
    await p.waitForSelector('#cover.failed');
    await save(p, 'web-no-webgl.png');
    await context.close();
  }
  {  // a failed download
    const { p, context } = await page(phone);
    await p.setRequestInterception(true);
    p.on('request', (r) => (r.url().endsWith('.wasm') ? r.abort('internetdisconnected') : r.continue()));
    await p.goto(url);
    await p.waitForSelector('#cover.failed');
    await save(p, 'web-download-failed.png');
    await context.close();
  }
  {  // a start the game refuses
    const { p, context } = await page(phone);
    await p.goto(`${url}?dt=0`);
    await p.waitForSelector('#cover.failed');
    await save(p, 'web-refused.png');
    await context.close();
  }
  {  // the options panel from the menu, with the vibration switch a phone has
    const { p, context } = await page(phone);
    await p.goto(`${url}?trace=1&renderScale=1`);
    await p.waitForFunction(sceneLoaded, { timeout: 60000 });
    await new Promise((r) => setTimeout(r, 1000));
    await touch(p, [await p.evaluate(() => Module.swishLocate('OptionsButton'))]);
    await new Promise((r) => setTimeout(r, 1200));  // the panel grows in
    await save(p, 'web-options.png');
    await context.close();
  }
  // The match on a phone with a notch (drawn over the page where the inset is), both ways up.
  for (const [name, viewport, insets, notch] of [
    ['web-notch-portrait.png', phone, { top: 48, left: 0, right: 0, bottom: 24 },
     'left:50%;top:0;width:150px;height:34px;margin-left:-75px;border-radius:0 0 18px 18px'],
    ['web-notch-landscape.png', { ...landscape, deviceScaleFactor: 1.5 }, { top: 0, left: 48, right: 48, bottom: 21 },
     'left:0;top:50%;width:34px;height:150px;margin-top:-75px;border-radius:0 18px 18px 0'],
  ]) {
    const { p, context } = await page(viewport);
    const cdp = await p.createCDPSession();
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
    await p.goto(`${url}?scene=game&seed=3&renderScale=1`);
    await p.waitForFunction(() => document.getElementById('cover').classList.contains('gone'), { timeout: 60000 });
    await new Promise((r) => setTimeout(r, 2500));  // the ball comes to rest and the labels settle
    await p.evaluate((css) => {
      const d = document.createElement('div');
      d.style.cssText = `position:fixed;z-index:9;background:#000;${css}`;
      document.body.appendChild(d);
    }, notch);
    await save(p, name);
    await context.close();
  }
} finally {
  await close();
  server.close();
}
