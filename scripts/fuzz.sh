#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (fuzz/) and runs each for SECONDS (default 60),
# starting from the seeds (the real scenes, fuzz/seeds/) and the corpus grown by earlier runs
# (build/fuzz/corpus). Exits non-zero on the first crash, leaving the input in build/fuzz/.
# Usage: scripts/fuzz.sh [SECONDS] [HARNESS...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
harnesses=("$@")
[[ ${#harnesses[@]} -eq 0 ]] && harnesses=(fuzz_scene fuzz_input_script fuzz_settings fuzz_set fuzz_command_line fuzz_json_reader)

cxx=$(command -v clang++ || command -v clang++-14 || true)
[[ -n "$cxx" ]] || { echo "fuzz.sh: needs clang++ (Debian: clang, libclang-rt-dev)"; exit 1; }
CXX=$cxx cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSWISH_FUZZ=ON \
  -DSWISH_TESTS=OFF -DSWISH_BENCH=OFF -DSWISH_WINDOW=OFF -DSWISH_PCH=ON >/dev/null
cmake --build build/fuzz -j "${SWISH_JOBS:-$(nproc)}" --target "${harnesses[@]}"

seeds() {
  case $1 in
    fuzz_scene) echo assets/scenes tests/fixtures/assets/scenes tests/fixtures/e2e/scenes ;;
    fuzz_input_script) echo fuzz/seeds/input_script ;;
    fuzz_settings) echo fuzz/seeds/settings ;;
    fuzz_set) echo fuzz/seeds/set ;;
    fuzz_command_line) echo fuzz/seeds/command_line ;;
    fuzz_json_reader) echo fuzz/seeds/json assets/scenes ;;
  esac
}

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
status=0
for h in "${harnesses[@]}"; do
  corpus=build/fuzz/corpus/$h
  mkdir -p "$corpus"
  log=build/fuzz/$h.log
  # shellcheck disable=SC2046
  if build/fuzz/fuzz/"$h" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="build/fuzz/$h-" "$corpus" $(seeds "$h") >"$log" 2>&1; then
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "$h: ok, $execs executions in ${seconds}s"
  else
    echo "$h: FAILED (log: $log)"
    grep -E 'ERROR|SUMMARY|artifact' "$log" | head -5
    status=1
  fi
done
exit $status
