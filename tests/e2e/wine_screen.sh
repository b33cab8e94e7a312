# shellcheck shell=bash
# Sourced by the tests that drive Pinvora.exe under Wine, on the desktop of scripts/lib/wine.sh:
# the program's windows found by what they are (the Wine forms of screen.sh's tray_icon,
# tray_menu and open_tray_menu); the database read through a copy; and the checks, counted. A
# script that sources it calls start_wine_session NAME first and ends with finish.

# shellcheck source=tests/e2e/screen.sh
source "$(dirname "${BASH_SOURCE[0]}")/screen.sh"
# shellcheck source=scripts/lib/wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/wine.sh"

# start_wine_session NAME: the scratch folder (scripts/lib/common.sh), the desktop and a fresh
# prefix; profile is the user's profile folder, data the program's data folder in it, log its
# log.
start_wine_session() {
  begin "$1"
  start_wine_desktop 1280x800
  make_wine_prefix "$work/prefix"
  profile=$(wine_profile)
  data="$profile/AppData/Local/Pinvora"
  log="$data/logs/pinvora.log"
}

passed=0
failed=0
say() { echo "$me: $*"; }
# check NAME COMMAND...: runs one check of the list and counts it.
check() {
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1)) && say "ok: $name"
  else
    failed=$((failed + 1)) && say "FAIL: $name"
  fi
}
finish() {
  local log="${data:-/nonexistent}/logs/pinvora.log"
  if [ "$failed" -gt 0 ] && [ -s "$log" ]; then
    say "the program's log ends with:"
    tail -n 20 "$log" | tr -d '\r'
  fi
  echo "$me: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}
# What cannot go on ends the test as one more failed check, so that its counts still close it.
fail() {
  say "FAIL: $*"
  failed=$((failed + 1))
  finish
}

# --- the program's windows ---------------------------------------------------------------------
windows_of() { xdotool search --onlyvisible --class "$1" 2>/dev/null | sort; }
sized() {  # sized WIDTH HEIGHT WINDOW...: the windows of that size
  local width=$1 height=$2 window
  shift 2
  for window in "$@"; do
    eval "$(geometry_of "$window")"
    [ "$WIDTH" -eq "$width" ] && [ "$HEIGHT" -eq "$height" ] && echo "$window"
  done
  return 0
}
# shellcheck disable=SC2046  # one word per window id
note_windows() { sized 380 300 $(windows_of pinvora.exe); }
notes_shown() { [ "$(note_windows | wc -l)" -eq "$1" ]; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
click_into() {  # click_into WINDOW: a click into its text, then wait for the focus
  for _ in 1 2 3; do
    eval "$(geometry_of "$1")"
    xdotool mousemove $((X + 60)) $((Y + 100)) click 1
    wait_for 5 is_active "$1" && return 0
  done
  return 1
}

# Wine's tray lives in explorer.exe: the icon is its window docked in trayer's panel.
tray_icon() {
  local window
  for window in $(windows_of explorer.exe); do
    eval "$(geometry_of "$window")"
    [ "$WIDTH" -gt 0 ] && [ "$WIDTH" -le 32 ] && [ "$Y" -le 24 ] && { echo "$window"; return 0; }
  done
  return 1
}
# Wine shows a program's menu as a window the window manager does not manage (override
# redirect); the notes and dialogs are managed, and tooltips are far smaller than the menu.
tray_menu() {
  local window
  for window in $(windows_of pinvora.exe); do
    is_unmanaged "$window" || continue
    eval "$(geometry_of "$window")"
    [ "$HEIGHT" -gt 200 ] && { echo "$window"; return 0; }
  done
  return 1
}
# Under Wine the menu of a program that is not in the foreground closes as soon as it opens:
# a note gets the focus first.
right_click_tray_icon() {
  local icon
  icon=$(tray_icon) || return 1
  click_into "$(note_windows | head -1)" || { say "no note took the focus"; return 1; }
  eval "$(geometry_of "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  sleep 0.3
  xdotool click 3
}
open_tray_menu() {  # as in screen.sh: X, Y, WIDTH and HEIGHT hold the menu's geometry
  local menu
  if ! act_until 60 5 tray_menu right_click_tray_icon; then
    say "the tray menu did not open (tray icon: $(tray_icon || echo none);" \
      "windows of the program: $(windows_of pinvora.exe | wc -l))"
    return 1
  fi
  menu=$(tray_menu) || return 1
  eval "$(settled_geometry "$menu")"
  [ "$WIDTH" -gt 0 ] && tray_menu >/dev/null
}
# Opens the tray menu and clicks the entry that lies OFFSET pixels below its top (a positive
# number) or above its bottom (a negative one). The menu's rows do not move between runs.
click_tray_entry() {  # click_tray_entry OFFSET
  open_tray_menu || return 1
  if [ "$1" -ge 0 ]; then
    xdotool mousemove $((X + 60)) $((Y + $1)) click 1
  else
    xdotool mousemove $((X + 60)) $((Y + HEIGHT + $1)) click 1
  fi
}
# shellcheck disable=SC2034  # used by the sourcing scripts
MENU_SETTINGS=151 MENU_ABOUT=-35 MENU_QUIT=-13

# --- what the program stored -------------------------------------------------------------------
# Wine's file locks are not the ones a Linux sqlite3 sees, so the live database is only ever
# read through a copy.
stored_contents() {
  local copy="$work/copy"
  rm -rf "$copy" && mkdir -p "$copy"
  cp "$data"/notes.db* "$copy/" 2>/dev/null || return 1
  sqlite3 "$copy/notes.db" "SELECT content FROM notes" 2>/dev/null
}
stored() { stored_contents | grep -q "$1"; }
# A keystroke that needs the layout switched can get lost on a loaded machine: the text is
# typed again over a selection of everything, up to three times, until it is stored.
type_and_save() {  # type_and_save WINDOW TEXT
  local attempt
  click_into "$1" || { say "the note did not take the focus"; return 1; }
  for attempt in 1 2 3; do
    [ "$attempt" -eq 1 ] || xdotool key ctrl+a
    xdotool type --delay 120 "$2"
    wait_for 10 stored "$2" && return 0
  done
  say "stored: $(stored_contents | sed 's/<[^>]*>//g' | tr -s '\n' ' ' | tail -c 200)"
  return 1
}
