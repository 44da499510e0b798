// The web build's drawing: the HUD stays sharp over a scene drawn at fewer pixels, and a lost
// WebGL context comes back with the game drawn again.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launch, locate, openGame, portrait, serve, touch, waitForEvent } from './harness.js';
import { decodePng } from './png.js';

let server, url, browser, close;
before(async () => {
  ({ server, url } = await serve());
  ({ browser, close } = await launch());
});
after(async () => {
  await close();
  server.close();
});

const shot = async (page) => decodePng(await page.screenshot({ type: 'png' }));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const isOrange = ([r, g, b]) => r > 140 && r > g + 40 && g > b;

// How much of a patch around a place on the page (CSS pixels) is ball orange.
function orangeShare(img, at, scale) {
  let orange = 0, n = 0;
  for (let dy = -8; dy <= 8; dy += 2)
    for (let dx = -8; dx <= 8; dx += 2, ++n) if (isOrange(img.at((at.x + dx) * scale, (at.y + dy) * scale))) ++orange;
  return orange / n;
}

// The resting ball, once the fade in is over and it is drawn at its place.
async function restingBall(page, scale) {
  for (let i = 0; i < 150; ++i) {
    const ball = await locate(page, 'FakeBasketBall');
    if (ball && orangeShare(await shot(page), ball, scale) > 0.5) return ball;
    await sleep(200);
  }
  throw new Error('the resting ball never showed');
}

test('at pixel ratio 2.6 with the scene at half its pixels a side, the score digit keeps a one-pixel edge', async () => {
  const viewport = { ...portrait, deviceScaleFactor: 2.625 };
  const page = await openGame(browser, url, viewport, 'trace=1&scene=game&renderScale=0.5');
  await restingBall(page, viewport.deviceScaleFactor);
  const score = await locate(page, 'ScoreText');
  assert.ok(score, 'the score label is on screen');
  const img = await shot(page);
  assert.equal(img.width, Math.round(viewport.width * viewport.deviceScaleFactor), 'the screenshot is in device pixels');
  // Along the rows through the digit: the biggest step between neighbouring device pixels
  // against the row's whole contrast. Text drawn at full resolution steps most of the way in
  // one pixel; stretched from half the pixels it would take two or more.
  const cx = Math.round(score.x * viewport.deviceScaleFactor), cy = Math.round(score.y * viewport.deviceScaleFactor);
  const lum = ([r, g, b]) => 0.2126 * r + 0.7152 * g + 0.0722 * b;
  let rows = 0, sharp = 0;
  for (let y = cy - 30; y <= cy + 30; y += 3) {
    let lo = 255, hi = 0, step = 0;
    for (let x = cx - 40; x < cx + 40; ++x) {
      const a = lum(img.at(x, y)), b = lum(img.at(x + 1, y));
      lo = Math.min(lo, a); hi = Math.max(hi, a); step = Math.max(step, Math.abs(b - a));
    }
    if (hi - lo < 120) continue;
    ++rows;
    if (step > 0.6 * (hi - lo)) ++sharp;
  }
  assert.ok(rows >= 5, `the digit crosses enough rows to judge (${rows})`);
  assert.ok(sharp >= rows * 0.7, `${sharp} of ${rows} rows cross the digit's edge in about one device pixel`);
  await page.close();
});

test('a lost WebGL context pauses the game; restored, the game draws again where it was', async () => {
  const page = await openGame(browser, url, portrait, 'trace=1&scene=game&renderScale=1');
  const ball = await restingBall(page, 1);
  const lost = await page.evaluate(() => new Promise((ok) => {
    const gl = Module.canvas.getContext('webgl2');
    window.swishLoseContext = gl.getExtension('WEBGL_lose_context');
    Module.canvas.addEventListener('webglcontextlost', (e) => ok(e.defaultPrevented), { once: true });
    window.swishLoseContext.loseContext();
  }));
  assert.ok(lost, 'the game took the loss (prevented its default, so the context can come back)');
  await page.waitForFunction(() => Module.swishTrace.some((l) => l.includes('"ev":"timescale"') && l.includes('"v":0')),
    { timeout: 10000 });
  await sleep(500);  // frames go by with no context to draw into
  await page.evaluate(() => window.swishLoseContext.restoreContext());
  await page.waitForFunction(() => !Module.canvas.getContext('webgl2').isContextLost(), { timeout: 10000 });
  // Paused, as a player coming back finds it: the options panel over the game. Resume.
  await waitForEvent(page, (e) => e.ev === 'active' && e.obj === 'OptionsPanel' && e.on);
  await sleep(1000);
  const resume = await locate(page, 'CloseButton');
  assert.ok(resume, 'the options panel shows its close button');
  await touch(page, [resume]);
  let share = 0;
  for (let i = 0; i < 50 && share <= 0.5; ++i) {
    await sleep(200);
    share = orangeShare(await shot(page), ball, 1);
  }
  assert.ok(share > 0.5, `the ball drawn again at its place (${Math.round(share * 100)} % orange)`);
  await page.close();
});
