// Frame rate of the web build's match in headless Chromium (WebGL 2 on SwiftShader, the CPU
// renderer, so the figures are a floor, not a phone's): the built-in player shooting, for a
// phone in portrait at device pixel ratios 1 and 2.625. Run scripts/web.sh first, then
//   node bench/web_fps.mjs            (uses the browser tests' puppeteer-core: cd tests/web && npm ci)
// Reports frames per second over 8 s after 3 s of warm-up, and the median frame interval.
import { launch, openGame, serve } from '../tests/web/harness.js';

const seconds = Number(process.env.SWISH_FPS_SECONDS || 8);

async function measure(browser, url, deviceScaleFactor) {
  const viewport = { width: 412, height: 915, deviceScaleFactor, isMobile: true, hasTouch: true, isLandscape: false };
  const page = await openGame(browser, url, viewport, 'trace=1&scene=game&autoplay=1&seed=3');
  const result = await page.evaluate((s) => new Promise((ok) => {
    const times = [];
    const warm = performance.now() + 3000;
    const step = (t) => {
      if (t >= warm) times.push(t);
      if (times.length && t - times[0] >= s * 1000) {
        const gaps = times.slice(1).map((v, i) => v - times[i]).sort((a, b) => a - b);
        ok({ fps: (times.length - 1) / ((times.at(-1) - times[0]) / 1000), medianMs: gaps[gaps.length >> 1] });
      } else requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  }), seconds);
  await page.close();
  return result;
}

const { server, url } = await serve();
const { browser, close } = await launch();
try {
  for (const dpr of [1, 2.625]) {
    const r = await measure(browser, url, dpr);
    console.log(`portrait 412x915 at DPR ${dpr}: ${r.fps.toFixed(1)} fps, median frame ${r.medianMs.toFixed(1)} ms`);
  }
} finally {
  await close();
  server.close();
}
