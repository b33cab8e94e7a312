# shellcheck shell=bash
# Sourced by the scripts, tests and benchmarks that need an X display of their own: a virtual
# display, and on it the desktop the program expects (a window manager and a tray host). Every
# process started here goes into helpers (common.sh), which the script's end stops.

# shellcheck source=scripts/lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# start_display WIDTHxHEIGHT starts Xvfb on a display number it picks itself (so parallel runs
# and stale servers never collide), waits until it accepts clients, exports DISPLAY and sets
# xvfb_pid. -noreset matters: Xvfb otherwise restarts when its last client disconnects and
# refuses connections meanwhile, so a client started right after a readiness probe could fail
# with "cannot open display".
start_display() {
  local size=$1 number_file number=""
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
    3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  helpers+=("$xvfb_pid")
  for _ in $(seq 100); do
    number=$(tr -dc '0-9' <"$number_file")
    [ -n "$number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  [ -n "$number" ] || fail "Xvfb did not start"
  export DISPLAY=":$number"
}

# start_tray_host [WIDTH OPTIONS]: trayer at the top right, 24 pixels high, as wide as its icons
# ask (or as the options say), its id in tray_host; fails when it is not there within 10 s.
start_tray_host() {
  local options=(--widthtype request)
  [ $# -eq 0 ] || options=("$@")
  start_helper trayer --edge top --align right "${options[@]}" --height 24
  # shellcheck disable=SC2034  # for a test that starts the tray host anew
  tray_host=$!
  wait_for 10 xdotool search --class trayer
}

# start_desktop WIDTHxHEIGHT [TRAY HOST WIDTH OPTIONS]: the display with openbox and trayer,
# ready for a program that wants a tray. The program draws on it, whatever platform Qt was
# told to use before.
start_desktop() {
  start_display "$1"
  shift
  start_helper openbox
  start_tray_host "$@" ||
    fail "trayer did not start: $(cat "${work:-/nonexistent}/helpers.err" 2>/dev/null)"
  unset QT_QPA_PLATFORM
}
