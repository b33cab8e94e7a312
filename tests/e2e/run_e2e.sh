#!/usr/bin/env bash
# Starts the real program in a private home under Xvfb with openbox and trayer, types into
# its first note, creates a second one from the tray menu, ends it with SIGTERM and checks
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

fail() { echo "e2e: FAIL: $*" >&2; exit 1; }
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
geometry_of() { xdotool getwindowgeometry --shell "$1"; }
# The note windows are the 380 × 300 ones (the tray icon and balloons are windows too).
note_windows() {
  for window in $(visible_windows); do
    eval "$(geometry_of "$window")"
    [ "$WIDTH" -eq 380 ] && [ "$HEIGHT" -eq 300 ] && echo "$window"
  done
  return 0
}
count_notes() { note_windows | wc -l; }
wait_for 20 bash -c '[ -n "$(xdotool search --onlyvisible --class pinvora)" ]' \
  || fail "the program showed no window"
wait_for 10 test "$(count_notes)" -ge 1 || true
note=$(note_windows | head -1)
[ -n "$note" ] || fail "no note window appeared"

# Type into the first note.
eval "$(xdotool getwindowgeometry --shell "$note")"
xdotool mousemove $((X + 60)) $((Y + 80)) click 1
sleep 0.5
text="Привет мир"
xdotool type --delay 120 "$text"
sleep 1.5  # past the save delay

# A second start runs beside the first on this system.
"$program" >"$work/second.out" 2>&1 & second=$!; pids+=("$second")
sleep 2
kill -0 "$second" 2>/dev/null || fail "the second instance did not keep running"
kill -TERM "$second"; wait "$second" || fail "the second instance did not exit cleanly"

# "+ Новая заметка" is the first entry of the tray menu; the menu is the window that appears.
icon=""
for window in $(visible_windows); do
  eval "$(geometry_of "$window")"
  [ "$WIDTH" -le 32 ] && icon=$window
done
[ -n "$icon" ] || fail "no tray icon"
before=$(visible_windows)
eval "$(geometry_of "$icon")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
menu=""
for _ in $(seq 50); do
  menu=$(comm -13 <(echo "$before") <(visible_windows) | head -1)
  [ -n "$menu" ] && break
  sleep 0.1
done
[ -n "$menu" ] || fail "the tray menu did not open"
sleep 0.3
eval "$(geometry_of "$menu")"
xdotool mousemove $((X + 60)) $((Y + 10)) click 1
for _ in $(seq 100); do [ "$(count_notes)" -ge 2 ] && break; sleep 0.1; done
[ "$(count_notes)" -ge 2 ] || fail "the tray menu did not create a second note"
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
