#!/usr/bin/env bash
# Starts the real Pinvora.exe under Wine, in a fresh Wine prefix of a Russian Windows whose
# user's profile folder has a Cyrillic name, on a virtual display with openbox and trayer,
# drives it with xdotool as a user would and checks from outside what it shows and leaves.
# Every check is counted; the last line is "e2e-windows: N passed, M failed". Usage:
#   run_e2e_windows.sh PINVORA_EXE
# The program is read from outside through copies only: Wine's file locks are not the ones a
# Linux sqlite3 sees, so the live database is never opened from here.
set -uo pipefail
program=$1
# shellcheck source=tests/e2e/wine_screen.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_screen.sh"
start_wine_session e2e-windows

app="$work/Pinvora"
mkdir -p "$app"
cp "$program" "$(dirname "$program")/Quorla.ico" "$app/"

# Reads a window's text as a person would, from a picture of it.
window_text() {
  import -window "$1" "$work/window.png" 2>/dev/null || return 1
  convert "$work/window.png" -resize 300% -colorspace gray "$work/window-large.png"
  tesseract "$work/window-large.png" - 2>/dev/null
}
run_key_value() {
  "$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Pinvora 2>/dev/null |
    tr -d '\r' | sed -n 's/^ *Pinvora *REG_SZ *//p'
}
start_program() {  # start_program EXE: in the background, its pid in $running
  "$wine" "$1" >"$work/program.out" 2>&1 &
  running=$!
}
# Waits until the program ended and checks its exit code.
ended_with_zero() {
  local status=0
  wait_for 30 program_ended || return 1
  wait "$running" || status=$?
  [ "$status" -eq 0 ] || { say "exit code $status"; return 1; }
}

# --- the executable as built -------------------------------------------------------------------
# Its resources read back out of the file and compared with what the build was told.
build_folder=$(dirname "$(dirname "$program")")
resources_hold() { /usr/bin/python3 "$top/tests/e2e/windows_resources.py" "$1" "$program" "$build_folder"; }
check "the manifest: asInvoker, supported systems, per-monitor DPI, long paths, Common Controls 6" \
  resources_hold manifest
check "the version block: the project's version and strings, LegalCopyright as About's line" \
  resources_hold version
check "the icon: 16 to 64 pixels and 256 as PNG" resources_hold icon

# --- first run: the built program -------------------------------------------------------------
start_program "$app/Pinvora.exe"
wait_for 30 notes_shown 1 || fail "no note window appeared"
first_note=$(note_windows | head -1)

# An icon that Wine docked blank also stays deaf to clicks; a tray host that starts anew
# makes Wine dock every icon again, as Windows re-adds icons when its taskbar restarts.
icon_painted() {
  local icon
  icon=$(tray_icon) && import -window "$icon" "$work/icon.png" 2>/dev/null &&
    [ "$(convert "$work/icon.png" -format '%[fx:standard_deviation > 0.02]' info:)" = 1 ]
}
tray_icon_shown() {
  wait_for 20 tray_icon || { say "no tray icon"; return 1; }
  wait_for 5 icon_painted && return 0
  say "the icon was docked blank: starting the tray host anew"
  kill "$tray_host"
  wait_for 10 eval '! xdotool search --class trayer'
  start_tray_host "${WINE_TRAY_WIDTH[@]}" && wait_for 20 icon_painted
}
check "the tray icon appears" tray_icon_shown
# Wine's tray icon answers clicks reliably only some seconds after it appeared; clicked
# earlier it can stay deaf to right clicks for the rest of the run.
settle_tray() { sleep 10; }
settle_tray

# Wine hands a registered hotkey over only while one of its own windows has the focus.
press_new_note_hotkey() {
  click_into "$first_note" || { say "the note did not take the focus"; return 1; }
  xdotool key ctrl+shift+n
}
check "Ctrl+Shift+N opens a new note" act_until 45 15 "notes_shown 2" press_new_note_hotkey

typed="Hello Привет"
typing_is_saved() {
  local note
  note=$(note_windows | grep -vx "$first_note" | head -1)
  [ -n "$note" ] && type_and_save "$note" "$typed"
}
check "Latin and Cyrillic typing is in notes.db after the save pause" typing_is_saved

second_start_exits_at_once() {
  local status=0 before
  before=$(windows_of pinvora.exe)
  timeout 30 "$wine" "$app/Pinvora.exe" >/dev/null 2>&1 || status=$?
  [ "$status" -eq 0 ] || { say "the second start ended with $status"; return 1; }
  [ "$(windows_of pinvora.exe)" = "$before" ] || { say "the second start showed a window"; return 1; }
  tr -d '\r' <"$log" | grep -q "Pinvora already running — second instance exits"
}
check "a second start exits at once with code 0 and no window" second_start_exits_at_once

toggle_from_outside() {  # toggle_from_outside NOTES_SHOWN_AFTER
  local status=0
  timeout 30 "$wine" "$app/Pinvora.exe" --toggle-notes >/dev/null 2>&1 || status=$?
  [ "$status" -eq 0 ] || { say "Pinvora.exe --toggle-notes ended with $status"; return 1; }
  wait_for 20 notes_shown "$1" || { say "$(note_windows | wc -l) notes shown, not $1"; return 1; }
}
commands_reach_the_running_copy() { toggle_from_outside 0 && toggle_from_outside 2; }
check "Pinvora.exe --toggle-notes hides, then shows the running copy's notes" \
  commands_reach_the_running_copy

# The settings dialog opens with the autostart box focused: Space turns it, Enter is "ОК".
toggle_autostart() {
  act_until 60 10 "xdotool search --onlyvisible --name ^Настройки$" \
    click_tray_entry "$MENU_SETTINGS" || { say "the settings did not open"; return 1; }
  local dialog
  dialog=$(xdotool search --onlyvisible --name '^Настройки$' | head -1)
  wait_for 10 is_active "$dialog" || return 1
  xdotool key space
  sleep 0.3
  xdotool key Return
  wait_for 10 eval '! xdotool search --onlyvisible --name "^Настройки$"'
}
autostart_switches_the_run_key() {
  local expected
  expected="\"$("$wine" winepath -w "$app/Pinvora.exe" 2>/dev/null | tr -d '\r')\""
  toggle_autostart && wait_for 10 eval '[ "$(run_key_value)" = "$expected" ]' ||
    { say "Run key after switching on: '$(run_key_value)', expected '$expected'"; return 1; }
  toggle_autostart && wait_for 10 eval '[ -z "$(run_key_value)" ]' ||
    { say "Run key after switching off: '$(run_key_value)'"; return 1; }
}
check "autostart on writes the Run-key value, off removes it" autostart_switches_the_run_key

log_is_under_the_profile() {
  [ -s "$log" ] || { say "no log at $log"; return 1; }
  tr -d '\r' <"$log" | grep -q "Global hotkey registered: Ctrl+Shift+N -> new_note"
}
check "the log is in AppData/Local/Pinvora/logs under the Cyrillic profile" log_is_under_the_profile

program_ended() { ! kill -0 "$running" 2>/dev/null; }
quit_writes_a_backup() {
  act_until 60 20 program_ended click_tray_entry "$MENU_QUIT" || { say "still running"; return 1; }
  ended_with_zero || return 1
  # The start's backup was taken before anything was typed: the typing shows the quit's.
  sqlite3 "$data/notes.db.bak.1" "SELECT content FROM notes" | grep -q "$typed"
}
check "\"Выход\" ends with exit code 0 and writes notes.db.bak.1" quit_writes_a_backup

# --- second run: the same program with another version in its resource ------------------------
# Only a version read from the resource can be 1.2.3.4; the built-in fallback is 1.0.1.
versioned="$work/Pinvora-1.2.3.4"
mkdir -p "$versioned"
cp "$app/Pinvora.exe" "$app/Quorla.ico" "$versioned/"
patched=$(perl -0777 -pi -e '$n += s/(\xBD\x04\xEF\xFE.{4}).{8}/$1 . pack("VV", 0x00010002, 0x00030004)/se;
  END { print STDERR $n + 0 }' "$versioned/Pinvora.exe" 2>&1)
[ "$patched" = 1 ] || say "the executable has $patched version resources instead of 1"
# A new Windows session, as after logging in again: Wine's tray otherwise keeps the first
# run's icon docked, blank and deaf to clicks.
restart_wine
# A long save pause, so typing is still waiting to be saved when the session ends.
"$wine" reg add 'HKCU\Software\Pinvora\Pinvora' /v save_delay_ms /t REG_SZ /d 5000 /f >/dev/null 2>&1

start_program "$versioned/Pinvora.exe"
restart_shows_the_notes() {
  wait_for 30 notes_shown 2 || { say "$(note_windows | wc -l) notes shown"; return 1; }
  tray_icon_shown || return 1
  settle_tray
  local note
  for note in $(note_windows); do
    window_text "$note" | grep -q "Hello" && return 0
  done
  say "no note shows the typed text"
  return 1
}
check "a restart shows the notes again with the text" restart_shows_the_notes

about_shows_the_resource_version() {
  act_until 60 10 "xdotool search --onlyvisible --name ^О[[:space:]]программе$" \
    click_tray_entry "$MENU_ABOUT" || { say "About did not open"; return 1; }
  local about text
  about=$(xdotool search --onlyvisible --name '^О программе$' | head -1)
  sleep 0.5
  text=$(window_text "$about")
  grep -q "Pinvora 1.2.3.4" <<<"$text" || { say "About reads: $(head -1 <<<"$text")"; return 1; }
  # The window is modal: close it before the notes are used again.
  xdotool windowactivate "$about" 2>/dev/null
  wait_for 10 is_active "$about" && xdotool key Escape
  wait_for 10 eval '! xdotool search --onlyvisible --name "^О программе$"' ||
    { say "About did not close"; return 1; }
}
check "About shows the version from the version resource" about_shows_the_resource_version

session_end_saves_pending_typing() {
  local note pending="pending at session end"
  note=$(note_windows | head -1)
  click_into "$note" || { say "the note did not take the focus"; return 1; }
  xdotool key ctrl+End
  xdotool type --delay 60 " $pending"
  stored "$pending" && { say "the typing was saved before the session ended"; return 1; }
  "$wine" wineboot --end-session >/dev/null 2>&1
  wait_for 30 program_ended || { say "still running"; return 1; }
  stored "$pending" || { say "the pending typing is not in notes.db"; return 1; }
}
check "ending the Windows session saves typing that waits for its pause" \
  session_end_saves_pending_typing

finish
