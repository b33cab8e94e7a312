# shellcheck shell=bash
# Sourced by the tests that drive the real program from outside on a virtual display: starting
# the display with a window manager and a tray host, waiting for conditions, finding the note
# windows and the tray icon, opening the tray menu. A script that starts the desktop or opens
# the tray menu here defines fail MESSAGE and keeps the ids of helper processes in the array pids.

# shellcheck source=scripts/virtual-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual-display.sh"

wait_for() {  # wait_for SECONDS COMMAND...
  local limit=$1
  shift
  for _ in $(seq $((limit * 10))); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# Xvfb with openbox and trayer, their error output in the given folder.
start_desktop() {  # start_desktop FOLDER
  start_virtual_display 1280x800 || fail "Xvfb did not start"
  pids+=("$xvfb_pid")
  openbox >"$1/openbox.err" 2>&1 & pids+=("$!")
  trayer --edge top --align right --widthtype request --height 24 >"$1/trayer.err" 2>&1 &
  pids+=("$!")
  wait_for 10 xdotool search --class trayer || fail "trayer did not start: $(cat "$1/trayer.err")"
}

visible_windows() { xdotool search --onlyvisible --class pinvora 2>/dev/null | sort; }
# A window can vanish between listing and measuring it; it then measures 0 × 0.
geometry_of() {
  xdotool getwindowgeometry --shell "$1" 2>/dev/null || echo "X=0 Y=0 WIDTH=0 HEIGHT=0"
}
# The geometry of a window once it stays where it is (a menu slides into place).
settled_geometry() {  # settled_geometry WINDOW
  local placed settled=""
  for _ in $(seq 50); do
    sleep 0.2
    placed=$(geometry_of "$1")
    [ "$placed" = "$settled" ] && break
    settled=$placed
  done
  echo "$settled"
}
# The note windows are the 380 × 300 ones (the tray icon and balloons are windows too).
notes_among() {
  for window in "$@"; do
    eval "$(geometry_of "$window")"
    [ "$WIDTH" -eq 380 ] && [ "$HEIGHT" -eq 300 ] && echo "$window"
  done
  return 0
}
# shellcheck disable=SC2046  # one word per window id
note_windows() { notes_among $(visible_windows); }
count_notes() { note_windows | wc -l; }
# wait_for re-runs a command, so every awaited condition is a function, never a "$(…)" argument.
notes_at_least() { [ "$(count_notes)" -ge "$1" ]; }

is_tooltip() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP; }
# The first window of the program that is visible now and was not in the given list, not
# counting balloons and tool tips (the busy-hotkey balloon may come late on a slow machine).
new_window_since() {  # new_window_since "WINDOWS BEFORE"
  for window in $(comm -13 <(echo "$1") <(visible_windows)); do
    is_tooltip "$window" || { echo "$window"; return 0; }
  done
}

# Right-clicks the tray icon and waits until its menu has settled where it will stay; then X,
# Y, WIDTH and HEIGHT hold the menu's geometry. The menu takes the keyboard while it is open.
open_tray_menu() {
  local icon="" before menu=""
  for window in $(visible_windows); do
    eval "$(geometry_of "$window")"
    [ "$WIDTH" -gt 0 ] && [ "$WIDTH" -le 32 ] && icon=$window
  done
  [ -n "$icon" ] || fail "no tray icon"
  before=$(visible_windows)
  eval "$(geometry_of "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  for _ in $(seq 100); do
    menu=$(new_window_since "$before")
    [ -n "$menu" ] && break
    sleep 0.1
  done
  [ -n "$menu" ] || fail "the tray menu did not open"
  eval "$(settled_geometry "$menu")"
}
