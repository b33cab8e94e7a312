#!/usr/bin/env bash
# The setup program as a Windows user meets it, under Wine in a fresh prefix of a Russian
# Windows with a Cyrillic user name: an older release installed silently (the files, the
# Start-menu shortcut and the "Apps" entry checked), the installed program started from its
# shortcut and a note typed, then this build's setup program run silently while the program
# runs with typing still waiting for its save pause, and at last the silent uninstall.
# Checks that the update asked the program to quit in order (the typing saved, a backup, the
# log's word for it), replaced its files and started it again, that the uninstaller leaves
# nothing of the program and every note, and that it removes the autostart value only when it
# starts this copy. Every check is counted; the last line is "install-windows: N passed,
# M failed". Usage:
#   run_install_windows.sh BUILD_FOLDER     (the Windows build: its setup program and program)
set -uo pipefail
build=$(realpath "$1")
# shellcheck source=tests/e2e/wine_screen.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_screen.sh"
start_wine_session install-windows

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache_value CMAKE_PROJECT_VERSION)
display_version=${version%.0}
author=$(cache_value APP_AUTHOR)
setup="$build/Pinvora-$display_version-setup.exe"
program="$build/src/Pinvora.exe"
[ -f "$setup" ] || fail "no setup program at $setup"

# The release before this one: the same program with 0.9.0.0 in its version resource, packed
# by the same script (quickly: the compression does not matter here).
old_version=0.9.0.0
make_old_setup() {
  mkdir -p "$work/old"
  cp "$program" "$work/old/Pinvora.exe"
  perl -0777 -pi -e 's/(\xBD\x04\xEF\xFE.{4}).{8}/$1 . pack("VV", 0x00000009, 0)/se' \
    "$work/old/Pinvora.exe"
  makensis -V1 -INPUTCHARSET UTF8 -X"SetCompressor /FINAL zlib" -DVERSION=$old_version \
    -DDISPLAY_VERSION=0.9 -DPUBLISHER="$author" -DSITE=https://example.invalid \
    -DCOPYRIGHT="$author" -DPROGRAM="$work/old/Pinvora.exe" -DICON="$build/src/Quorla.ico" \
    -DOUTFILE="$work/old-setup.exe" "$top/packaging/windows/pinvora.nsi"
}
make_old_setup || fail "the older release's setup program was not made"

installed="$profile/AppData/Local/Programs/Pinvora"
shortcut="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Pinvora.lnk"
windows_installed=$("$wine" winepath -w "$installed" 2>/dev/null | tr -d '\r')
UNINSTALL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pinvora'
RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
SETTINGS_KEY='HKCU\Software\Pinvora\Pinvora'

registry_value() {  # registry_value KEY NAME: the value's data as reg shows it
  # reg writes in the console's code page, which is 866 on a Russian Windows.
  "$wine" reg query "$1" /v "$2" 2>/dev/null | iconv -f CP866 -t UTF-8 | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
file_version() {
  /usr/bin/python3 -c 'import pefile, sys
fixed = pefile.PE(sys.argv[1]).VS_FIXEDFILEINFO[0]
print("%d.%d.%d.%d" % (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                       fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF))' "$1"
}
run_setup() {  # run_setup EXE ARGUMENTS...: waits for it and checks its exit code
  local status=0
  timeout 300 "$wine" "$@" >"$work/setup.out" 2>&1 || status=$?
  [ "$status" -eq 0 ] || { say "$(basename "$1") $* ended with $status"; return 1; }
}
program_running() { [ -n "$(note_windows)" ]; }
log_count() { tr -d '\r' <"$log" 2>/dev/null | grep -c "$1"; }

# --- a fresh install of the older release ---------------------------------------------------
entry_is() {  # entry_is NAME EXPECTED
  local found
  found=$(registry_value "$UNINSTALL_KEY" "$1")
  [ "$found" = "$2" ] || { say "Apps entry $1: '$found', expected '$2'"; return 1; }
}
apps_entry_describes() {  # apps_entry_describes VERSION
  local size bytes
  entry_is DisplayName Pinvora && entry_is DisplayVersion "$1" && entry_is Publisher "$author" &&
    entry_is DisplayIcon "$windows_installed\\Pinvora.exe" &&
    entry_is InstallLocation "$windows_installed" &&
    entry_is UninstallString "\"$windows_installed\\uninstall.exe\"" &&
    entry_is QuietUninstallString "\"$windows_installed\\uninstall.exe\" /S" &&
    entry_is NoModify 0x1 && entry_is NoRepair 0x1 || return 1
  # In KB: the sizes of the installed files.
  size=$(($(registry_value "$UNINSTALL_KEY" EstimatedSize)))
  bytes=$(find "$installed" -type f -printf '%s\n' | awk '{ sum += $1 } END { print sum }')
  [ "$size" -eq $((bytes / 1024)) ] || { say "EstimatedSize $size KB for $bytes bytes"; return 1; }
}
fresh_install() {
  run_setup "$work/old-setup.exe" /S || return 1
  local file
  for file in Pinvora.exe Quorla.ico uninstall.exe; do
    [ -f "$installed/$file" ] || { say "$file is not in $installed"; return 1; }
  done
  # The shortcut starts the installed program: a .lnk holds its target's path in UTF-16.
  [ -f "$shortcut" ] || { say "no Start-menu shortcut at $shortcut"; return 1; }
  /usr/bin/python3 -c 'import sys
sys.exit(sys.argv[2].encode("utf-16-le") not in open(sys.argv[1], "rb").read())' \
    "$shortcut" "$windows_installed\Pinvora.exe" ||
    { say "the shortcut does not name $windows_installed\Pinvora.exe"; return 1; }
  apps_entry_describes 0.9
}
check "a silent install puts the program, uninstall.exe, the shortcut and the Apps entry in place" \
  fresh_install

# --- the installed program, started from its shortcut, saves a note -------------------------
typed="Hello Привет"
started_from_shortcut_saves_a_note() {
  "$wine" start /unix "$shortcut" >/dev/null 2>&1
  wait_for 60 program_running || { say "the program showed no note"; return 1; }
  type_and_save "$(note_windows | head -1)" "$typed"
}
check "the installed program starts from its shortcut and saves a note" \
  started_from_shortcut_saves_a_note

# --- this build installed over the running program ------------------------------------------
pending="waiting for its pause"
update_over_the_running_program() {
  # A long save pause, read by the note when it is made: the typing below still waits when
  # the setup program asks the program to quit.
  "$wine" reg add "$SETTINGS_KEY" /v save_delay_ms /t REG_SZ /d 5000 /f >/dev/null 2>&1
  click_into "$(note_windows | head -1)" || return 1
  xdotool key ctrl+End
  xdotool type --delay 60 " $pending"
  stored "$pending" && { say "the typing was saved before the update"; return 1; }
  run_setup "$setup" /S || return 1
  stored "$pending" || { say "the waiting typing was lost"; return 1; }
  [ "$(log_count "Quit requested by another program, quitting")" -eq 1 ] ||
    { say "the program did not log an orderly quit"; return 1; }
  sqlite3 "$data/notes.db.bak.1" "SELECT content FROM notes" 2>/dev/null | grep -q "$pending" ||
    { say "the quit took no backup with the typing"; return 1; }
  cmp -s "$program" "$installed/Pinvora.exe" || { say "Pinvora.exe was not replaced"; return 1; }
  [ "$(file_version "$installed/Pinvora.exe")" = "$version" ] || return 1
  apps_entry_describes "$display_version" || return 1
  [ "$(registry_value "$SETTINGS_KEY" save_delay_ms)" = 5000 ] ||
    { say "the settings did not stay"; return 1; }
  # The setup program gives back the program it closed.
  wait_for 60 program_running || { say "the updated program did not start again"; return 1; }
  wait_for 30 eval '[ "$(log_count "Global hotkey registered: Ctrl+Shift+N")" -eq 2 ]'
}
check "installing over the running program saves its notes, replaces it and starts it again" \
  update_over_the_running_program

# --- the silent uninstall ---------------------------------------------------------------------
run_key_of_this_copy="\"$windows_installed\\Pinvora.exe\""
set_run_key() {
  "$wine" reg add "$RUN_KEY" /v Pinvora /t REG_SZ /d "$1" /f >/dev/null 2>&1
  "$wine" reg add "$SETTINGS_KEY" /v autostart /t REG_SZ /d true /f >/dev/null 2>&1
}
# What "Apps" runs: the quiet command of the entry. The uninstaller copies itself away and
# returns at once; its copy ends the program and removes the files.
uninstall_quietly() {
  local command
  command=$(registry_value "$UNINSTALL_KEY" QuietUninstallString)
  [ -n "$command" ] || { say "no QuietUninstallString"; return 1; }
  eval "run_setup $command" || return 1
  wait_for 120 eval '[ ! -e "$installed" ] && ! program_running'
}
nothing_of_the_program_is_left() {
  set_run_key "$run_key_of_this_copy"
  uninstall_quietly || { say "the uninstaller left $(ls "$installed" 2>/dev/null | tr '\n' ' ')"; return 1; }
  [ ! -e "$shortcut" ] || { say "the shortcut is left"; return 1; }
  "$wine" reg query "$UNINSTALL_KEY" >/dev/null 2>&1 && { say "the Apps entry is left"; return 1; }
  [ -z "$(registry_value "$RUN_KEY" Pinvora)" ] || { say "the autostart value is left"; return 1; }
  [ "$(registry_value "$SETTINGS_KEY" autostart)" = false ] ||
    { say "the settings still say autostart"; return 1; }
  [ "$(log_count "Quit requested by another program, quitting")" -eq 2 ] ||
    { say "the uninstaller did not ask the program to quit"; return 1; }
  local count
  count=$(sqlite3 "$data/notes.db" "SELECT COUNT(*) FROM notes" 2>/dev/null)
  [ "$count" = 1 ] && stored "$pending" && [ -f "$data/notes.db.bak.1" ] && [ -s "$log" ] ||
    { say "the notes did not stay: $count notes"; return 1; }
}
check "a silent uninstall ends the program in order and leaves nothing of it but every note" \
  nothing_of_the_program_is_left

another_copys_autostart_stays() {
  local elsewhere='"C:\Portable\Pinvora\Pinvora.exe"'
  run_setup "$setup" /S || return 1
  set_run_key "$elsewhere"
  uninstall_quietly || return 1
  [ "$(registry_value "$RUN_KEY" Pinvora)" = "$elsewhere" ] ||
    { say "the autostart value of another copy went: '$(registry_value "$RUN_KEY" Pinvora)'"; return 1; }
  [ "$(registry_value "$SETTINGS_KEY" autostart)" = true ]
}
check "the uninstaller leaves the autostart value of another copy" another_copys_autostart_stays

finish
