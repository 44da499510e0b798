#!/usr/bin/env bash
# Builds and runs every test twice: an optimised build, and one under AddressSanitizer and
# UndefinedBehaviorSanitizer. Installs what it needs and starts a virtual X server when there
# is no display, so it runs as it is on a fresh machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test

jobs=$(nproc)
source scripts/xvfb.sh
cleanup() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
start_xvfb 90
export LIBGL_ALWAYS_SOFTWARE=1

status=0
# Each phase says when it starts, so a slow CI run shows where its time went.
phase() { echo "== $1 ($(( SECONDS / 60 )) min $(( SECONDS % 60 )) s in)"; }
run() {  # name, extra cmake args...
  local name=$1; shift
  phase "$name build"
  cmake -S . -B "build/$name" -G Ninja "$@" >/dev/null
  cmake --build "build/$name" -j "$jobs"
  phase "$name tests"
  (cd "build/$name" && ctest --output-on-failure -j "$jobs") || status=1
}
run release -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
  run sanitize -DCMAKE_BUILD_TYPE=Debug -DSWISH_SANITIZE=ON -DSWISH_BENCH=OFF -DSWISH_PCH=ON
phase "fuzz harnesses, a few seconds each"
scripts/fuzz.sh 8 || status=1

# The web build (once) in headless Chromium under phone emulation, and against Node.
phase "web build"
if scripts/web.sh; then
  phase "web tests"
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error && node --test) || status=1
else
  status=1
fi
phase "done"
exit $status
