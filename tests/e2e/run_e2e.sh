#!/usr/bin/env bash
# Starts the real program in a private home under Xvfb with openbox and trayer, types into
# its first note, starts it a second time (which must end at once), creates a second note from
# the tray menu, ends it with SIGTERM and checks
# from outside what it left: exit code, notes, backups and the log.
set -euo pipefail
program=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/pinvora-e2e.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "e2e: FAIL: $*" >&2
  local log="${data:-/nonexistent}/logs/pinvora.log"
  if [ -s "$log" ]; then
    echo "e2e: the program's log ends with:" >&2
    tail -n 20 "$log" >&2
  fi
  exit 1
}
wait_for() {  # wait_for SECONDS COMMAND...
  local limit=$1; shift
  for _ in $(seq $((limit * 10))); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# shellcheck source=scripts/virtual-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual-display.sh"
start_virtual_display 1280x800 || fail "Xvfb did not start"
pids+=("$xvfb_pid")
openbox >"$work/openbox.err" 2>&1 & pids+=("$!")
trayer --edge top --align right --widthtype request --height 24 >"$work/trayer.err" 2>&1 & pids+=("$!")
wait_for 10 xdotool search --class trayer || fail "trayer did not start: $(cat "$work/trayer.err")"

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
data="$HOME/AppData/Local/Pinvora"

"$program" >"$work/first.out" 2>&1 & first=$!; pids+=("$first")
visible_windows() { xdotool search --onlyvisible --class pinvora 2>/dev/null | sort; }
# A window can vanish between listing and measuring it; it then measures 0 × 0.
geometry_of() {
  xdotool getwindowgeometry --shell "$1" 2>/dev/null || echo "X=0 Y=0 WIDTH=0 HEIGHT=0"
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
wait_for 20 xdotool search --onlyvisible --class pinvora || fail "the program showed no window"
wait_for 10 notes_at_least 1 || true
note=$(note_windows | head -1)
[ -n "$note" ] || fail "no note window appeared"

# Type into the first note once it has the focus; the autosave alone must bring the text to
# the database. Conditions are awaited rather than slept on, so a loaded machine only slows it.
eval "$(geometry_of "$note")"
xdotool mousemove $((X + 60)) $((Y + 80)) click 1
note_focused() { [ "$(xdotool getactivewindow)" = "$note" ]; }
wait_for 10 note_focused || fail "the note did not take the focus"
text="Привет мир"
stored_contents() { sqlite3 "$data/notes.db" "SELECT content FROM notes" 2>/dev/null; }
text_saved() { stored_contents | grep -q "$text"; }
# On a loaded machine xdotool can lose a keystroke that needs a keymap change (every Cyrillic
# one does); such a loss is retyped over a selection of everything, up to three times.
for attempt in 1 2 3; do
  [ "$attempt" -eq 1 ] || xdotool key ctrl+a
  xdotool type --delay 120 "$text"
  wait_for 10 text_saved && break
done
text_saved || fail "the autosave did not store the typed text: $(stored_contents)"

# A second start while the first runs ends at once, silently, with code 0, and shows nothing.
status=0
timeout 20 "$program" >"$work/second.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the second instance ended with $status instead of 0"
grep -q "Pinvora already running — second instance exits" "$data/logs/pinvora.log" ||
  fail "the second instance did not log why it ended"

# "+ Новая заметка" is the first entry of the tray menu; the menu is the window that appears,
# not counting balloons and tool tips (the busy-hotkey balloon may come late on a slow machine).
is_tooltip() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP; }
new_menu() {
  for window in $(comm -13 <(echo "$before") <(visible_windows)); do
    is_tooltip "$window" || { echo "$window"; return 0; }
  done
}
icon=""
for window in $(visible_windows); do
  eval "$(geometry_of "$window")"
  [ "$WIDTH" -gt 0 ] && [ "$WIDTH" -le 32 ] && icon=$window
done
[ -n "$icon" ] || fail "no tray icon"
before=$(visible_windows)
eval "$(geometry_of "$icon")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
menu=""
for _ in $(seq 100); do
  menu=$(new_menu)
  [ -n "$menu" ] && break
  sleep 0.1
done
[ -n "$menu" ] || fail "the tray menu did not open"
# Click only once the menu has settled where it will stay.
settled=""
for _ in $(seq 50); do
  sleep 0.2
  placed=$(geometry_of "$menu")
  [ "$placed" = "$settled" ] && break
  settled=$placed
done
eval "$settled"
xdotool mousemove $((X + 60)) $((Y + 10)) click 1
wait_for 20 notes_at_least 2 || fail "the tray menu did not create a second note"
sleep 0.5

kill -TERM "$first"
status=0
wait "$first" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"

count=$(sqlite3 "$data/notes.db" "SELECT COUNT(*) FROM notes")
[ "$count" -eq 2 ] || fail "expected 2 notes, found $count"
sqlite3 "$data/notes.db" "SELECT content FROM notes" | grep -q "$text" \
  || fail "the typed text is not in the database"
for generation in 1 2; do
  [ -f "$data/notes.db.bak.$generation" ] || fail "backup notes.db.bak.$generation is missing"
done
log="$data/logs/pinvora.log"
[ -s "$log" ] || fail "no log file"
record='^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2},[0-9]{3} - [a-z_.]+ - (DEBUG|INFO|WARNING|ERROR|CRITICAL) - '
if grep -v -E "$record" "$log" | grep -q .; then
  grep -v -E "$record" "$log" >&2
  fail "log lines without the record format"
fi
grep -q "Termination signal received, quitting" "$log" || fail "quit was not orderly"
echo "e2e: 1 passed, 0 failed"
