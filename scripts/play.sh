#!/usr/bin/env bash
# Builds Swish and starts it in a window. Extra arguments go to swish (see docs/cli.md).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=Release -DSWISH_TESTS=OFF -DSWISH_BENCH=OFF >/dev/null
cmake --build build/play --target swish
exec build/play/swish "$@"
