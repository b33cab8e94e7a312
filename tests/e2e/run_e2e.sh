#!/usr/bin/env bash
# Starts the real program in a private home under Xvfb with openbox and trayer, types into
# its first note, starts it a second time (which must end at once), creates a second note from
# the tray menu, ends it with SIGTERM and checks
# from outside what it left: exit code, notes, backups and the log.
set -euo pipefail
program=$1
# shellcheck source=tests/e2e/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
start_session e2e

"$program" >"$work/first.out" 2>&1 & first=$!; helpers+=("$first")
wait_for 20 xdotool search --onlyvisible --class pinvora || fail "the program showed no window"
wait_for 10 notes_at_least 1 || true
note=$(note_windows | head -1)
[ -n "$note" ] || fail "no note window appeared"
# A note shares the screen's colour map: with one of its own, every focus change between it
# and another window makes the X server visit every window on the display.
colormap_of() { xwininfo "$@" | awk '/Colormap:/ { print $2 }'; }
[ "$(colormap_of -id "$note")" = "$(colormap_of -root)" ] ||
  fail "the note has a colour map of its own: $(colormap_of -id "$note")"

# Type into the first note once it has the focus; the autosave alone must bring the text to
# the database. Conditions are awaited rather than slept on, so a loaded machine only slows it.
click_into_note() {
  eval "$(geometry_of "$note")"
  xdotool mousemove $((X + 60)) $((Y + 80)) click 1
}
note_focused() { [ "$(xdotool getactivewindow)" = "$note" ]; }
# A new note is active already, but the click puts the caret into its text.
click_into_note
act_until 30 5 note_focused click_into_note || fail "the note did not take the focus"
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

# "+ Новая заметка" is the first entry of the tray menu; a user who saw no note appear opens
# the menu and clicks again.
new_note_from_tray() { open_tray_menu && xdotool mousemove $((X + 60)) $((Y + 10)) click 1; }
act_until 60 15 "notes_at_least 2" new_note_from_tray ||
  fail "the tray menu did not create a second note"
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
