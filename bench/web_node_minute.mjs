// The web build's CPU side against the native game: one autoplayed minute (seed 3, as the trace
// test runs it) under Node and natively, start-up subtracted (the same run stopped after its
// first frame), all four alternated so the machine's load falls on both sides alike. Also the
// same for ten minutes, where the WebAssembly engine's warm-up weighs less. Run scripts/web.sh
// and the native build first, then
//   node bench/web_node_minute.mjs [build/release/swish] [runs, default 7]   (SWISH_WEB_OUT: another out/)
// It runs the linker's unhashed files in build/web/out, as the trace test does (dist/ names them
// by their hashes).
import { execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const linked = resolve(process.env.SWISH_WEB_OUT || join(root, 'build/web/out'));
const native = resolve(process.argv[2] || join(root, 'build/release/swish'));
const runs = Number(process.argv[3] || 7);

const common = ['--headless', '--autoplay', '--seed', '3', '--trace', '-'];
const node = (extra) => ['node', ['--no-experimental-fetch', 'swish.js', ...common, '--settings', '/settings/settings.json',
  '--assets', '/assets', ...extra], linked];
const nat = (extra) => [native, [...common, '--settings', '', ...extra], root];

function seconds([cmd, args, cwd]) {
  const t = process.hrtime.bigint();
  execFileSync(cmd, args, { cwd, stdio: ['ignore', 'ignore', 'ignore'], maxBuffer: 1 << 30 });
  return Number(process.hrtime.bigint() - t) / 1e9;
}
const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];

for (const game of [60, 600]) {
  const t = { node: [], nodeStart: [], native: [], nativeStart: [] };
  for (let i = 0; i < runs; ++i) {
    t.node.push(seconds(node(['--seconds', String(game)])));
    t.nodeStart.push(seconds(node(['--frames', '1'])));
    t.native.push(seconds(nat(['--seconds', String(game)])));
    t.nativeStart.push(seconds(nat(['--frames', '1'])));
  }
  const m = Object.fromEntries(Object.entries(t).map(([k, v]) => [k, median(v)]));
  const ratio = (m.node - m.nodeStart) / (m.native - m.nativeStart);
  const ms = Object.fromEntries(Object.entries(m).map(([k, v]) => [k, Math.round(v * 1000)]));
  console.log(`${game} s: medians ms ${JSON.stringify(ms)}; Node over native, start-up subtracted: ${ratio.toFixed(2)}`);
}
