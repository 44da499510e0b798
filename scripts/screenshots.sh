#!/usr/bin/env bash
# Regenerates the README's screenshots (docs/img/*.png) with the game itself: each one is a
# window run from an input script at a fixed frame time and seed, so the same build gives the
# same pictures. Usage: scripts/screenshots.sh [SWISH_BINARY] (default: build/release/swish,
# built when missing). Starts a virtual X server when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
swish=${1:-build/release/swish}
if [[ ! -x "$swish" ]]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/release --target swish
fi
source scripts/xvfb.sh
tmp=$(mktemp -d)
cleanup() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
start_xvfb 130
export LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null
out=docs/img
mkdir -p "$out"

# shot NAME FRAMES SCRIPT_LINES [swish options...]: the last of FRAMES frames, as NAME.png
shot() {
  local name=$1 frames=$2 lines=$3; shift 3
  printf '0 dt 0.016666668\n%b' "$lines" >"$tmp/$name.txt"
  "$swish" --frames "$frames" --seed 3 --render-scale 1 --input "$tmp/$name.txt" --settings "$tmp/$name.json" \
    --screenshot "$out/$name.png" "$@" 2>"$tmp/$name.err" || { cat "$tmp/$name.err"; exit 1; }
  echo "$out/$name.png"
}
# A short level, so the bonus shot comes soon (the built-in player scores the one point).
short=(--set 'GameManager/GameMgr.targettime=[8,45,45,45,45,45,45,45,45,45]'
       --set 'GameManager/GameMgr.targetscore=[1,14,18,22,26,30,36,42,48,56]')

shot menu 60 "" --scene menu
# A swipe from the resting ball: the ball a few frames into its flight.
shot match 42 "30 down 640 160\n31 move 640 220\n33 move 650 420\n35 up 655 560\n" --scene game
# The built-in player's first goal, a few frames after the ball went through.
shot goal 131 "" --scene game --autoplay
shot bonus 716 "" --scene game --autoplay "${short[@]}"
# The level-up panel settled after that bonus shot, the clock above it in view.
shot levelup 980 "" --scene game --autoplay "${short[@]}"
shot options 80 "40 key escape\n" --scene game
# A new player's first look: the hand on the resting ball; and the word after a quick flick.
shot hint 98 "" --scene game
shot miss 180 "30 down 640 160\n31 move 640 260\n32 move 640 360\n33 move 640 460\n34 up 640 620\n" --scene game
shot portrait 60 "" --scene game --size 720x1280
shot gameover 480 "" --scene game --set 'GameManager/GameMgr.targettime=[2,45,45,45,45,45,45,45,45,45]'
