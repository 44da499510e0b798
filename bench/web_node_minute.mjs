// The web build's CPU side against the native game: one autoplayed minute (seed 3, as the trace
// test runs it) under Node and natively, start-up subtracted (the same run stopped after its
// first frame), all sides alternated so the machine's load falls on them alike. Both save their
// settings as they go, as a player's game does after every goal: Node into its in-memory folder,
// natively into a fresh file in memory too (/dev/shm where there is one), so that neither side
// waits on a disk.
//
// Three figures, from the medians of the runs and from the fastest of them:
//   first minute   the minute right after start-up, what the trace test pays;
//   warm minute    the second minute of the same match (a two-minute run less the one-minute
//                  run): the same play once the WebAssembly engine has settled;
//   ten minutes    the same for 600 s, start-up subtracted.
// The first minute is short natively (some 30 ms of work), shorter than V8 takes to hand over
// optimised code for the hot functions: most of it runs on the baseline compiler's code. The
// `liftoff` row (V8's baseline tier only, no optimising tier) shows how much: where it matches
// the default row, the optimised code came too late to matter. Chromium keeps a module's
// optimised code in its cache, so a player's second visit starts on it; Node keeps none.
//
// Run scripts/web.sh and the native build first, then
//   node bench/web_node_minute.mjs [build/release/swish] [runs, default 7]   (SWISH_WEB_OUT: another out/)
// It runs the linker's unhashed files in build/web/out, as the trace test does (dist/ names them
// by their hashes).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const linked = resolve(process.env.SWISH_WEB_OUT || join(root, 'build/web/out'));
const native = resolve(process.argv[2] || join(root, 'build/release/swish'));
const runs = Number(process.argv[3] || 7);
const scratch = mkdtempSync(join(existsSync('/dev/shm') ? '/dev/shm' : tmpdir(), 'swish-bench-'));
const nativeSettings = join(scratch, 'settings.json');

const common = ['--headless', '--autoplay', '--seed', '3', '--trace', '-'];
const node = (v8) => (extra) => ['node', [...v8, '--no-experimental-fetch', 'swish.js', ...common, '--settings',
  '/settings/settings.json', '--assets', '/assets', ...extra], linked];
const nat = (extra) => [native, [...common, '--settings', nativeSettings, ...extra], root];
const sides = { node: node([]), liftoff: node(['--liftoff-only']), native: nat };

function seconds([cmd, args, cwd]) {
  rmSync(nativeSettings, { force: true });  // every run a first visit, as Node's folder is
  const t = process.hrtime.bigint();
  execFileSync(cmd, args, { cwd, stdio: ['ignore', 'ignore', 'ignore'], maxBuffer: 1 << 30 });
  return Number(process.hrtime.bigint() - t) / 1e9;
}
const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
const lengths = { start: ['--frames', '1'], m1: ['--seconds', '60'], m2: ['--seconds', '120'], m10: ['--seconds', '600'] };

const t = {};
for (let i = 0; i < runs; ++i)
  for (const [side, run] of Object.entries(sides))
    for (const [length, args] of Object.entries(lengths)) {
      if (side === 'liftoff' && length === 'm10') continue;
      (t[`${side}.${length}`] ??= []).push(seconds(run(args)));
    }
rmSync(scratch, { recursive: true, force: true });
// Medians, and the fastest runs: the work is the same every run and a shared machine only ever
// adds to it (a busy sibling core, a lower clock; natively the first minute took 39 to 64 ms
// over runs in a row), so the fastest run of each is the steadier figure of what it costs.
for (const [label, pick] of [['medians', median], ['fastest', (v) => Math.min(...v)]]) {
  const m = Object.fromEntries(Object.entries(t).map(([k, v]) => [k, pick(v)]));
  const work = (side, to, from) => m[`${side}.${to}`] - m[`${side}.${from}`];
  console.log(`${label} ms ${JSON.stringify(Object.fromEntries(Object.entries(m).map(([k, v]) => [k, Math.round(v * 1000)])))}`);
  for (const side of ['node', 'liftoff']) {
    const row = [['first minute', 'm1', 'start'], ['warm minute', 'm2', 'm1'], ['ten minutes', 'm10', 'start']]
      .filter(([, to]) => m[`${side}.${to}`] !== undefined)
      .map(([name, to, from]) => `${name} ${(work(side, to, from) / work('native', to, from)).toFixed(2)}`);
    console.log(`  ${side} over native: ${row.join(', ')}`);
  }
}
