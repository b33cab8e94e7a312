# shellcheck shell=bash
# Sourced first by a test that drives the real program on Linux: `start_session NAME` makes a
# work folder, starts the desktop (desktop.sh) and gives the program a private home, whose data
# folder is $data. Everything started is ended and the folder removed when the test ends,
# however it ends: the helpers in the array pids, and first the program in program_pid, if set,
# which a tracer between the test and it would otherwise leave running. fail MESSAGE ends the
# test with the end of the program's log.

# shellcheck source=tests/e2e/desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"

end_session() {
  [ -z "${program_pid:-}" ] || kill -9 "$program_pid" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}

fail() {
  echo "$session_name: FAIL: $*" >&2
  local log="${data:-/nonexistent}/logs/pinvora.log"
  if [ -s "$log" ]; then
    echo "$session_name: the program's log ends with:" >&2
    tail -n 20 "$log" >&2
  fi
  exit 1
}

start_session() {  # start_session NAME
  session_name=$1
  work=$(mktemp -d "${TMPDIR:-/tmp}/pinvora-$1.XXXXXX")
  pids=()
  trap end_session EXIT
  start_desktop "$work"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM
  data="$HOME/AppData/Local/Pinvora"
}
