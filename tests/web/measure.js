// Time from navigation to the menu's first frame on a phone's slow link (1.6 Mbit/s, 150 ms
// round trips, cache off, a fresh profile each time), five runs; a figure, not a test:
//   node tests/web/measure.js        (after scripts/web.sh)
import { serve, launch, portrait } from './harness.js';
const { server, url } = await serve();
const { browser, close } = await launch();
const times = [];
try {
  for (let i = 0; i < 5; ++i) {
    const ctx = await browser.createBrowserContext();
    const page = await ctx.newPage();
    await page.emulate({ viewport: { ...portrait, deviceScaleFactor: 2.6 }, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' });
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
    const t0 = Date.now();
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => document.getElementById('cover') && document.getElementById('cover').classList.contains('gone'), { timeout: 60000, polling: 20 });
    times.push((Date.now() - t0) / 1000);
    await ctx.close();
  }
} finally { await close(); server.close(); }
times.sort((a, b) => a - b);
console.log('times', times.join(' '), 'median', times[2]);
