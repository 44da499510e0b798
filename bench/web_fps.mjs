// Frame rate of the web build's match in headless Chromium (WebGL 2 on SwiftShader, the CPU
// renderer, so the figures are a floor, not a phone's): the built-in player shooting, for a
// phone in portrait at device pixel ratios 1 and 2.625, with the scene's resolution adapting as
// a player gets it. Run scripts/web.sh first, then
//   node bench/web_fps.mjs            (uses the browser tests' puppeteer-core: cd tests/web && npm ci)
// Each round measures both ratios, in turn and in alternating order, so a shared machine's load
// falls on both alike; reports every run, the medians and the ratio of the medians (2.625 over 1).
// SWISH_FPS_ROUNDS (default 3), SWISH_FPS_SECONDS (default 8, after 4 s of warm-up) and
// SWISH_FPS_QUERY (extra page options, e.g. renderScale=1 for the fixed full scale).
import { launch, openGame, serve } from '../tests/web/harness.js';

const seconds = Number(process.env.SWISH_FPS_SECONDS || 8);
const rounds = Number(process.env.SWISH_FPS_ROUNDS || 3);
const extra = process.env.SWISH_FPS_QUERY ? `&${process.env.SWISH_FPS_QUERY}` : '';

async function measure(browser, url, deviceScaleFactor) {
  const viewport = { width: 412, height: 915, deviceScaleFactor, isMobile: true, hasTouch: true, isLandscape: false };
  const page = await openGame(browser, url, viewport, `trace=1&scene=game&autoplay=1&seed=3${extra}`);
  const result = await page.evaluate((s) => new Promise((ok) => {
    const times = [];
    const warm = performance.now() + 4000;
    const step = (t) => {
      if (t >= warm) times.push(t);
      if (times.length && t - times[0] >= s * 1000) {
        const gaps = times.slice(1).map((v, i) => v - times[i]).sort((a, b) => a - b);
        ok({ fps: (times.length - 1) / ((times.at(-1) - times[0]) / 1000), medianMs: gaps[gaps.length >> 1], scale: Module.swishSceneScale });
      } else requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  }), seconds);
  await page.close();
  return result;
}

const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
const { server, url } = await serve();
const { browser, close } = await launch();
const ratios = [1, 2.625];
const fps = new Map(ratios.map((r) => [r, []]));
try {
  for (let round = 0; round < rounds; ++round) {
    for (const dpr of round % 2 ? [...ratios].reverse() : ratios) {
      const r = await measure(browser, url, dpr);
      fps.get(dpr).push(r.fps);
      console.log(`round ${round + 1}: portrait 412x915 at DPR ${dpr}: ${r.fps.toFixed(1)} fps, median frame ${r.medianMs.toFixed(1)} ms, scene at ${r.scale} of the pixels a side`);
    }
  }
  const [low, high] = ratios.map((r) => median(fps.get(r)));
  console.log(`median fps: DPR 1 ${low.toFixed(1)}, DPR 2.625 ${high.toFixed(1)}; ratio ${(high / low).toFixed(2)}`);
} finally {
  await close();
  server.close();
}
