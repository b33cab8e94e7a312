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
# shellcheck source=scripts/virtual-display.sh
source "$root/scripts/virtual-display.sh"
start_virtual_display 1600x1000
helpers=("$xvfb_pid")
trap 'kill "${helpers[@]}" 2>/dev/null || true' EXIT
openbox >/dev/null 2>&1 & helpers+=($!)

for target in $targets; do
  echo "== $target"
  if [ "$target" = bench_startup ]; then
    PINVORA_TEST_QPA=xcb "$root/tests/run_isolated.sh" "$build/bench/$target" "$@"
  else
    "$root/tests/run_isolated.sh" "$build/bench/$target" "$@"
  fi
done

# Repeated in one process, a reading that frees everything it read lets the allocator hand those
# pages back to the kernel and fault them in again on the next round; a start reads its notes
# once into fresh memory. This is that single first reading, of both paths.
echo "== bench_database, the first reading of 10,000 notes in a fresh process"
for path in 'get_all_notes/' 'get_all_notes_through_variant_maps/'; do
  "$root/tests/run_isolated.sh" "$build/bench/bench_database" --benchmark_min_time=0 \
    --benchmark_filter="^$path.*/10000\$" | grep '/10000'
done
