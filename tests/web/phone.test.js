// The web build on a phone: headless Chromium under phone emulation, with real touch events.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { landscape, locate, nextFrame, openGame, portrait, servedBrowser, touch, traceOf, waitForEvent } from './harness.js';
import { decodePng } from './png.js';

const web = servedBrowser();

const luminance = ([r, g, b]) => 0.2126 * r + 0.7152 * g + 0.0722 * b;
async function shot(page) {
  return decodePng(await page.screenshot({ type: 'png' }));
}
function meanLuminance(img) {
  let sum = 0, n = 0;
  for (let y = 0; y < img.height; y += 7) for (let x = 0; x < img.width; x += 7, ++n) sum += luminance(img.at(x, y));
  return sum / n;
}

// Taps Play and waits for the game: the screen fades to black on the way and the game scene loads.
async function playFromMenu(page) {
  const menu = await waitForEvent(page, (e) => e.ev === 'scene');
  assert.equal(menu.name, 'menu');
  const lit = meanLuminance(await shot(page));
  const play = await locate(page, 'PlayButton');
  assert.ok(play, 'the Play button is on screen');
  await touch(page, [play]);
  let darkest = lit;
  for (let i = 0; i < 100 && !(await traceOf(page)).some((e) => e.ev === 'scene' && e.name === 'game'); ++i)
    darkest = Math.min(darkest, meanLuminance(await shot(page)));
  await waitForEvent(page, (e) => e.ev === 'scene' && e.name === 'game');
  assert.ok(darkest < lit * 0.5, `the screen fades out before the game (menu ${lit.toFixed(0)}, darkest ${darkest.toFixed(0)})`);
}

// The resting ball, once it is shown and the fade back in is over. Each picture is of a frame
// drawn after the last one: on a slow machine two screenshots 200 ms apart can show the same
// frame of the fade, which would read as a fade that is over.
async function restingBall(page) {
  let last = -1;
  for (let i = 0; i < 100; ++i) {
    const ball = await locate(page, 'FakeBasketBall');
    await nextFrame(page);
    const img = await shot(page);
    const now = meanLuminance(img);
    if (ball && last > 20 && Math.abs(now - last) < 1) return { ball, img };
    last = now;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error('the resting ball never showed');
}

for (const [name, viewport] of [['portrait', portrait], ['landscape', landscape]]) {
  test(`${name}: the menu loads, Play fades into the game, a swipe on the resting ball throws a ball, a pause opens the options`, async () => {
    const page = await openGame(web.browser, web.url, viewport);
    const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    assert.deepEqual(canvas, [Math.round(viewport.width * viewport.deviceScaleFactor), Math.round(viewport.height * viewport.deviceScaleFactor)],
      'the canvas fills the page at the device pixel ratio');
    await playFromMenu(page);
    let { ball, img } = await restingBall(page);

    if (name === 'portrait') {
      const scale = img.width / viewport.width;
      // Most of a small patch at the ball's centre is ball orange (seams and highlights aside).
      const orangeAt = (picture, p) => {
        let orange = 0;
        for (let dy = -8; dy <= 8; dy += 2)
          for (let dx = -8; dx <= 8; dx += 2) {
            const [r, g, b] = picture.at((p.x + dx) * scale, (p.y + dy) * scale);
            if (r > 140 && r > g + 40 && g > b) ++orange;
          }
        return orange;
      };
      const patch = 81;
      // After a second of rest the hint's hand comes to the ball, and on a slow machine a picture
      // can catch it there: the ball must show at its place in one of a few frames in a row.
      const seen = [orangeAt(img, ball)];
      while (seen.at(-1) <= patch / 2 && seen.length < 8) {
        await nextFrame(page);
        ball = await locate(page, 'FakeBasketBall');
        img = await shot(page);
        seen.push(ball ? orangeAt(img, ball) : 0);
      }
      assert.ok(seen.at(-1) > patch / 2, `the resting ball at its place (of ${patch} pixels orange, frame by frame: ${seen.join(', ')})`);
      const score = await locate(page, 'ScoreText');
      assert.ok(score, 'the score label is on screen');
      let light = 0;
      for (let dy = -12; dy <= 12; ++dy)
        for (let dx = -12; dx <= 12; ++dx) {
          const p = img.at((score.x + dx) * scale, (score.y + dy) * scale);
          if (Math.min(...p) > 200) ++light;
        }
      assert.ok(light > 10, `the score's digit drawn at the label's place (${light} light pixels)`);
    }

    const swipe = [0, 1, 2, 3, 4, 5].map((i) => ({ x: ball.x, y: ball.y - i * viewport.height * 0.06 }));
    await touch(page, swipe);
    const spawn = await waitForEvent(page, (e) => e.ev === 'spawn' && e.tag === 'BasketBall');
    const sound = await waitForEvent(page, (e) => e.ev === 'sound' && e.f >= spawn.f && e.obj !== 'Music');
    assert.ok(sound.clip, 'the thrown ball makes a sound');

    // Pausing opens the options panel and stops the game: Escape in one case, a hidden page in
    // the other, which must be heard at once (a hidden page gets no more animation frames).
    const pausedNow = () => Module.swishTrace.some((l) => l.includes('"ev":"timescale"') && l.includes('"v":0'));
    if (name === 'landscape') {
      await page.keyboard.press('Escape');
      await page.waitForFunction(pausedNow, { timeout: 10000 });
    } else {
      const heardAtOnce = await page.evaluate((paused) => {
        Object.defineProperty(document, 'hidden', { value: true, configurable: true });
        Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
        return new Function(`return (${paused})()`)();
      }, pausedNow.toString());
      assert.ok(heardAtOnce, 'hiding the page paused the game before another animation frame');
    }
    await waitForEvent(page, (e) => e.ev === 'active' && e.obj === 'OptionsPanel' && e.on);
    await page.close();
  });
}
