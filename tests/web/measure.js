// Time from navigation to the menu's first frame (the loading cover gone), in a fresh profile
// each time with the cache off; a figure, not a test:
//   node tests/web/measure.js                       (after scripts/web.sh) five runs on a phone's
//                                                   slow link (1.6 Mbit/s, 150 ms round trips)
//   node tests/web/measure.js --local OTHER_DIST    this build and another's dist/ alternated,
//                                                   seven runs each on the loopback, so the link
//                                                   does not hide the start-up's own work
import { serve, launch, portrait } from './harness.js';

const local = process.argv.includes('--local');
const other = process.argv.slice(2).find((a) => !a.startsWith('--'));
const sites = [await serve()];
if (other) sites.push(await serve(other));
const { browser, close } = await launch();
const runs = other ? 7 : 5;
const times = sites.map(() => []);
try {
  for (let i = 0; i < runs; ++i)
    for (let s = 0; s < sites.length; ++s) {
      const ctx = await browser.createBrowserContext();
      const page = await ctx.newPage();
      await page.emulate({ viewport: { ...portrait, deviceScaleFactor: 2.6 }, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' });
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
      if (!local)
        await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
      const t0 = Date.now();
      await page.goto(sites[s].url, { waitUntil: 'domcontentloaded' });
      await page.waitForFunction(() => document.getElementById('cover') && document.getElementById('cover').classList.contains('gone'), { timeout: 60000, polling: 20 });
      times[s].push((Date.now() - t0) / 1000);
      await ctx.close();
    }
} finally { await close(); for (const s of sites) s.server.close(); }
const median = (t) => [...t].sort((a, b) => a - b)[t.length >> 1];
times.forEach((t, s) => console.log(s ? `other (${other})` : 'this build', 'times', t.join(' '), 'median', median(t)));
if (other) console.log('median ratio this/other', (median(times[0]) / median(times[1])).toFixed(3));
