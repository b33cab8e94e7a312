# shellcheck shell=bash
# Sourced by the tests that drive the real program from outside on the virtual desktop of
# scripts/lib/desktop.sh: finding the note windows, the tray icon and the tray menu by what they
# are, and doing what a user does again when nothing happened.

# shellcheck source=scripts/lib/desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/desktop.sh"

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
notes_at_least() { [ "$(count_notes)" -ge "$1" ]; }

# Does ACTION, then waits up to WAIT seconds for CONDITION (a command of plain words), and
# again as a user would who saw nothing happen (the menu closed as it opened, the click went
# astray), until LIMIT seconds have passed. Fails only when CONDITION never held.
act_until() {  # act_until LIMIT WAIT "CONDITION" ACTION...
  local limit=$1 wait=$2 deadline
  local -a condition
  read -ra condition <<<"$3"
  shift 3
  deadline=$((SECONDS + limit))
  while :; do
    "${condition[@]}" >/dev/null 2>&1 && return 0
    "$@" || true
    wait_for "$wait" "${condition[@]}" && return 0
    [ "$SECONDS" -lt "$deadline" ] || return 1
  done
}

# The tray icon is the program's window of at most 32 pixels (a note, a balloon or the menu is
# larger).
tray_icon() {
  for window in $(visible_windows); do
    eval "$(geometry_of "$window")"
    [ "$WIDTH" -gt 0 ] && [ "$WIDTH" -le 32 ] && { echo "$window"; return 0; }
  done
  return 1
}
# Menus are windows that the window manager does not manage (override redirect), and so are the
# tray icon and the start-up balloon about hotkeys, a 641 × 86 tooltip that shows near the
# icon: the menu is the one of them that is no tooltip and is taller than both.
is_unmanaged() { xwininfo -id "$1" 2>/dev/null | grep -q "Override Redirect State: yes"; }
is_tooltip() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP; }
tray_menu() {
  for window in $(visible_windows); do
    is_unmanaged "$window" && ! is_tooltip "$window" || continue
    eval "$(geometry_of "$window")"
    [ "$HEIGHT" -gt 100 ] && { echo "$window"; return 0; }
  done
  return 1
}
right_click_tray_icon() {
  local icon
  icon=$(tray_icon) || return 1
  eval "$(geometry_of "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
}
# Opens the tray menu, right-clicking the icon again while no menu shows, for at most 30
# seconds, and waits until it has settled where it will stay; then X, Y, WIDTH and HEIGHT
# hold the menu's geometry. The menu takes the keyboard while it is open. Fails when no menu
# opened.
open_tray_menu() {
  local menu
  act_until 30 5 tray_menu right_click_tray_icon || return 1
  menu=$(tray_menu) || return 1
  eval "$(settled_geometry "$menu")"
  # A menu that closed meanwhile measures nothing.
  [ "$WIDTH" -gt 0 ] && tray_menu >/dev/null
}
