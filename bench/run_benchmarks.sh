#!/usr/bin/env bash
# Builds the benchmarks into the Release build of scripts/run and runs every one, printing its
# figures. Each runs with a private home folder and Qt's offscreen platform, like the tests.
# Usage: bench/run_benchmarks.sh [extra Google Benchmark flags]
set -euo pipefail
# shellcheck source=scripts/lib/desktop.sh
source "$(dirname "$0")/../scripts/lib/desktop.sh"
targets=$(sed -n 's/^pinvora_add_benchmark(\([A-Za-z0-9_]*\))$/\1/p' "$top/bench/CMakeLists.txt")
# shellcheck disable=SC2086
build_release --bench $targets

# Start-up is measured on a real (virtual) X display with a window manager.
trap end_all EXIT
start_display 1600x1000
start_helper openbox

for target in $targets; do
  echo "== $target"
  if [ "$target" = bench_startup ]; then
    PINVORA_TEST_QPA=xcb "$top/tests/run_isolated.sh" "$release_build/bench/$target" "$@"
  else
    "$top/tests/run_isolated.sh" "$release_build/bench/$target" "$@"
  fi
done

# Repeated in one process, a reading that frees everything it read lets the allocator hand those
# pages back to the kernel and fault them in again on the next round; a start reads its notes
# once into fresh memory. This is that single first reading, of both paths.
echo "== bench_database, the first reading of 10,000 notes in a fresh process"
for path in 'get_all_notes/' 'get_all_notes_through_variant_maps/'; do
  "$top/tests/run_isolated.sh" "$release_build/bench/bench_database" --benchmark_min_time=0 \
    --benchmark_filter="^$path.*/10000\$" | grep '/10000'
done
