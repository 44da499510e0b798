// The web build's drawing: the HUD stays sharp over a scene drawn at fewer pixels, a lost WebGL
// context on either canvas comes back with the game drawn again, and each canvas's context makes
// only what its layer draws with.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { locate, openGame, portrait, servedBrowser, touch, waitForEvent } from './harness.js';
import { decodePng } from './png.js';

const web = servedBrowser();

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
  const page = await openGame(web.browser, web.url, viewport, 'trace=1&scene=game&renderScale=0.5');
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

for (const canvas of ['canvas', 'scene']) {
  test(`a lost WebGL context on #${canvas} pauses the game; restored, the game draws again where it was`, async () => {
    const page = await openGame(web.browser, web.url, portrait, 'trace=1&scene=game&renderScale=1');
    const ball = await restingBall(page, 1);
    const lost = await page.evaluate((id) => new Promise((ok) => {
      const c = document.getElementById(id);
      window.swishLoseContext = c.getContext('webgl2').getExtension('WEBGL_lose_context');
      c.addEventListener('webglcontextlost', (e) => ok(e.defaultPrevented), { once: true });
      window.swishLoseContext.loseContext();
    }), canvas);
    assert.ok(lost, 'the game took the loss (prevented its default, so the context can come back)');
    await page.waitForFunction(() => Module.swishTrace.some((l) => l.includes('"ev":"timescale"') && l.includes('"v":0')),
      { timeout: 10000 });
    await sleep(500);  // frames go by with no context to draw into
    await page.evaluate(() => window.swishLoseContext.restoreContext());
    await page.waitForFunction((id) => !document.getElementById(id).getContext('webgl2').isContextLost(),
      { timeout: 10000 }, canvas);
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
}

// Counts, per canvas, the programs, buffers and textures (each by its first level 0's internal
// format) its context is asked to make, through the contexts the page gets from getContext. A
// texture given new storage (a target following the canvas to a new size) is still one texture.
function countWhatContextsMake() {
  window.swishMade = {};
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    const gl = getContext.call(this, type, ...rest);
    if (type !== 'webgl2' || !gl || !this.id || window.swishMade[this.id]) return gl;
    const made = (window.swishMade[this.id] = { programs: 0, buffers: 0, textures: [] });
    const count = (name, add) => {
      const f = gl[name];
      gl[name] = function (...a) { add(a); return f.apply(gl, a); };
    };
    count('createProgram', () => ++made.programs);
    count('createBuffer', () => ++made.buffers);
    const stored = new WeakSet();
    count('texImage2D', (a) => {
      if (a[1] !== 0 || a[0] !== gl.TEXTURE_2D) return;
      const texture = gl.getParameter(gl.TEXTURE_BINDING_2D);
      if (!stored.has(texture)) stored.add(texture), made.textures.push(a[2]);
    });
    return gl;
  };
}

test('each canvas makes only what its layer draws with, at start-up and again after its context is lost', async () => {
  const R8 = 0x8229, SRGB8_ALPHA8 = 0x8c43, DEPTH_COMPONENT24 = 0x81a6, RGBA8 = 0x8058;
  const page = await openGame(web.browser, web.url, portrait, 'trace=1', countWhatContextsMake);
  const made = () => page.evaluate(() => JSON.parse(JSON.stringify(window.swishMade)));
  const atStart = await made();
  const hud = atStart.canvas, scene = atStart.scene;
  assert.ok(hud && scene, 'both canvases got a WebGL 2 context');
  // The HUD: the batch's program and the outlined labels', the batch's vertex buffer, the two
  // faces' atlases (the fallback face's only when one of them is missing).
  assert.equal(hud.programs, 2, 'the HUD links the batch and outline programs alone');
  assert.equal(hud.buffers, 1, 'the HUD makes the batch buffer alone');
  assert.deepEqual(hud.textures, [R8, R8], 'the HUD uploads the two faces\' atlases alone');
  // The scene: the mesh programs, the meshes, the wood (colour), grain and glow (one channel),
  // the shadow map and, once the view rests, the kept backdrop of walls and roof; no font's atlas.
  assert.ok(scene.programs > 3, `the scene links its mesh programs (${scene.programs})`);
  assert.deepEqual([...scene.textures].sort(), [R8, R8, DEPTH_COMPONENT24, SRGB8_ALPHA8, RGBA8].sort(),
    'the scene uploads the wood, grain and glow and makes its shadow map and backdrop, and no more');

  // Lost and restored, the lost canvas's layer is made again as at start-up, no more, no less;
  // the other canvas keeps what it has.
  for (const canvas of ['canvas', 'scene']) {
    const before = await made();
    await page.evaluate((id) => new Promise((ok) => {
      const c = document.getElementById(id);
      const lose = c.getContext('webgl2').getExtension('WEBGL_lose_context');
      c.addEventListener('webglcontextrestored', () => requestAnimationFrame(() => requestAnimationFrame(ok)), { once: true });
      c.addEventListener('webglcontextlost', () => setTimeout(() => lose.restoreContext(), 200), { once: true });
      lose.loseContext();
    }), canvas);
    await sleep(500);
    const after = await made();
    for (const id of ['canvas', 'scene']) {
      const again = {
        programs: after[id].programs - before[id].programs,
        buffers: after[id].buffers - before[id].buffers,
        textures: after[id].textures.slice(before[id].textures.length),
      };
      const expected = id === canvas ? atStart[id] : { programs: 0, buffers: 0, textures: [] };
      assert.deepEqual(again, expected, `#${id} after #${canvas} was lost and restored`);
    }
  }
  await page.close();
});
