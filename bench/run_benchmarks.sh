#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every one, printing its figures. Each runs with a
# private home folder and Qt's offscreen platform, like the tests.
# Usage: bench/run_benchmarks.sh [extra Google Benchmark flags]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-release"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPINVORA_BUILD_TESTS=OFF -DPINVORA_BUILD_BENCH=ON >/dev/null
targets=$(sed -n 's/^pinvora_add_benchmark(\([A-Za-z0-9_]*\))$/\1/p' "$root/bench/CMakeLists.txt")
# shellcheck disable=SC2086
ninja -C "$build" -j2 $targets

# Start-up is measured on a real (virtual) X display with a window manager.
display=":$((500 + RANDOM % 400))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
helpers=($!)
trap 'kill "${helpers[@]}" 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 & helpers+=($!)

for target in $targets; do
  echo "== $target"
  if [ "$target" = bench_startup ]; then
    DISPLAY=$display PINVORA_TEST_QPA=xcb "$root/tests/run_isolated.sh" "$build/bench/$target" "$@"
  else
    "$root/tests/run_isolated.sh" "$build/bench/$target" "$@"
  fi
done
