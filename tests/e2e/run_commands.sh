#!/usr/bin/env bash
# The command arguments through the real program under Xvfb with openbox and trayer: each is
# handed to the running copy, which does it; with no copy running, --new-note starts one that
# does it and --quit starts nothing; a wrong argument is refused. Checks from outside what the
# program shows, its exit codes and the notes it left.
set -euo pipefail
program=$1
# shellcheck source=tests/e2e/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
start_session e2e-commands
stored_notes() { sqlite3 "$data/notes.db" "SELECT COUNT(*) FROM notes"; }
notes_exactly() { [ "$(count_notes)" -eq "$1" ]; }
search_shown() { xdotool search --onlyvisible --name '^Поиск по заметкам$'; }

# ends_with EXPECTED_CODE PID: the program of that id ends within 30 seconds with that code.
ends_with() {
  local status=0
  timeout 30 tail --pid="$2" -f /dev/null || fail "the program did not end"
  wait "$2" || status=$?
  [ "$status" -eq "$1" ] || fail "the program ended with $status instead of $1"
}
# run_command EXPECTED_CODE ARGUMENT…: a start that must end by itself with that code.
run_command() {
  local expected=$1 status=0
  shift
  timeout 30 "$program" "$@" >"$work/command.out" 2>&1 || status=$?
  [ "$status" -eq "$expected" ] ||
    fail "pinvora $* ended with $status instead of $expected: $(cat "$work/command.out")"
}

# With no copy running, --quit has nothing to end: it starts nothing and leaves no data.
run_command 0 --quit
[ ! -e "$data/notes.db" ] || fail "--quit without a running copy opened the notes"

# With no copy running, --new-note starts the program, which makes the first note of the empty
# store: that note is the new one, not a second beside it.
"$program" --new-note >"$work/first.out" 2>&1 & first=$!; helpers+=("$first")
wait_for 20 notes_at_least 1 || fail "--new-note without a running copy showed no note"
sleep 1
notes_exactly 1 || fail "the first start made $(count_notes) notes instead of 1"

run_command 0 --new-note
wait_for 10 notes_exactly 2 || fail "--new-note did not add a note: $(count_notes) shown"

run_command 0 --toggle-notes
wait_for 10 notes_exactly 0 || fail "--toggle-notes did not hide the notes"
run_command 0 --toggle-notes
wait_for 10 notes_exactly 2 || fail "--toggle-notes did not show the notes again"

run_command 0 --search
wait_for 10 search_shown || fail "--search did not open the search window"

# A second start without an argument still ends silently (its log records aside).
run_command 0
if grep -v -- " - INFO - " "$work/command.out" | grep -q .; then
  fail "the second start said: $(cat "$work/command.out")"
fi

# Words the program does not know are refused before anything else happens.
for wrong in --delete-all new-note "--new-note --quit"; do
  # shellcheck disable=SC2086  # the last case is two arguments
  run_command 2 $wrong
  grep -q "аргумент" "$work/command.out" || fail "pinvora $wrong gave no clear error"
done
run_command 0 --help
for argument in --new-note --toggle-notes --search --quit; do
  grep -q -- "$argument" "$work/command.out" || fail "--help does not list $argument"
done
notes_exactly 2 || fail "refused arguments changed the notes: $(count_notes) shown"

# --quit ends the running copy the orderly way: exit code 0, every note stored.
run_command 0 --quit
ends_with 0 "$first"
[ "$(stored_notes)" -eq 2 ] || fail "expected 2 stored notes, found $(stored_notes)"
[ -f "$data/notes.db.bak.1" ] || fail "the quit took no backup"

# With no copy running, --search starts one that opens the search beside the stored notes.
"$program" --search >"$work/second.out" 2>&1 & second=$!; helpers+=("$second")
wait_for 20 search_shown || fail "--search without a running copy opened no search window"
wait_for 20 notes_at_least 2 || fail "the start did not show the stored notes"
run_command 0 --quit
ends_with 0 "$second"
[ "$(stored_notes)" -eq 2 ] || fail "the second run changed the notes: $(stored_notes) stored"
echo "e2e commands: 1 passed, 0 failed"
