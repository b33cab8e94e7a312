# shellcheck shell=bash
# Sourced, alone or through desktop.sh or wine.sh, by the scripts, tests and benchmarks that
# start processes: waiting for a condition, failing with the end of the program's log, ending
# whatever was started however the script ends, a private home, and the Release build.
#
# `begin NAME` comes first: NAME starts the script's messages and names its scratch folder
# $work. The ids of the processes it starts go into the array helpers (start_helper does that);
# the program it tests or measures goes into program_pid, which the end kills first and hard: a
# tracer between the script and the program would otherwise leave the program running.

# Sourced once, however many libraries source it.
[ -z "${helpers+set}" ] || return 0
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
me=$(basename "$0")
helpers=()
program_pid=""

begin() {  # begin NAME
  me=$1
  work=$(mktemp -d "${TMPDIR:-/tmp}/pinvora-$1.XXXXXX")
  trap end_all EXIT
}

end_all() {
  [ -z "$program_pid" ] || kill -9 "$program_pid" 2>/dev/null || true
  # Wine's processes first, while the display they draw on is still there.
  ! declare -F stop_wine >/dev/null || stop_wine
  end_helpers
  wait 2>/dev/null || true
  [ -z "${work:-}" ] || rm -rf "$work"
}

# Ends the helpers and waits until each has gone.
end_helpers() {
  local pid
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${helpers[@]}"; do wait "$pid" 2>/dev/null || true; done
  helpers=()
}

# start_helper COMMAND...: in the background, its output in $work/helpers.err when there is a
# scratch folder.
start_helper() {
  local output=/dev/null
  [ -z "${work:-}" ] || output="$work/helpers.err"
  "$@" >>"$output" 2>&1 &
  helpers+=("$!")
}

# wait_for re-runs a command, so every awaited condition is a function or a command of plain
# words, never a "$(…)" argument.
wait_for() {  # wait_for SECONDS COMMAND...
  local limit=$1
  shift
  for _ in $(seq $((limit * 10))); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

fail() {  # fail MESSAGE: ends the script; the end of the program's log follows, if there is one
  echo "$me: FAIL: $*" >&2
  local log="${data:-/nonexistent}/logs/pinvora.log"
  if [ -s "$log" ]; then
    echo "$me: the program's log ends with:" >&2
    tail -n 20 "$log" >&2
  fi
  exit 1
}

# private_home FOLDER: a home, configuration and runtime folder of their own below FOLDER for
# everything started from here on, so that nothing reads or writes the user's notes or
# settings; data is the program's data folder in that home.
private_home() {
  export HOME="$1/home" XDG_CONFIG_HOME="$1/config" XDG_RUNTIME_DIR="$1/runtime"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  data="$HOME/AppData/Local/Pinvora"
}

# build_release [--bench] TARGET...: the Release build in build/release that scripts/run starts
# the program from; --bench configures the benchmarks in too (running the program needs none of
# their packages). Only the build's own output is shown.
release_build="$top/build/release"
build_release() {
  local bench=OFF
  [ "$1" != --bench ] || { bench=ON; shift; }
  cmake -S "$top" -B "$release_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPINVORA_BUILD_TESTS=OFF -DPINVORA_BUILD_BENCH="$bench" >/dev/null
  cmake --build "$release_build" --parallel "$(nproc)" --target "$@"
}
