#!/usr/bin/env bash
# The Debian package as a user meets it: installed with apt-get, /usr/bin/pinvora started on a
# virtual display with a window manager and a tray host, a note created and autostart switched
# on through the tray menu, "Выход" chosen, the package removed. Checks that the installed
# program found its icon file, that the autostart entry starts the installed program, that it
# ended in order, that no file of the package is left and that the user's notes stay.
#
# The machine is left as it was: the script runs in a mount namespace of its own where /usr,
# /etc and /var are overlays whose changes are thrown away at the end. Needs root (or sudo).
set -euo pipefail
deb=$(realpath "$1")

if [ -z "${PINVORA_THROWAWAY_ROOT:-}" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  root=$(mktemp -d "${TMPDIR:-/tmp}/pinvora-installed.XXXXXX")
  status=0
  $sudo env PINVORA_THROWAWAY_ROOT="$root" \
    unshare --mount --propagation private "$0" "$deb" || status=$?
  $sudo rm -rf "$root"
  exit "$status"
fi

work=$PINVORA_THROWAWAY_ROOT
for dir in usr etc var; do
  mkdir -p "$work/$dir.upper" "$work/$dir.work"
  mount -t overlay "throwaway-$dir" \
    -o "lowerdir=/$dir,upperdir=$work/$dir.upper,workdir=$work/$dir.work" "/$dir"
done

# shellcheck source=tests/e2e/screen.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/screen.sh"
me="installed package"
# The throwaway root is removed from outside, once its mounts have gone with this namespace.
trap end_helpers EXIT

export DEBIAN_FRONTEND=noninteractive
apt-get install -y "$deb" >"$work/install.log" 2>&1 || fail "apt-get install: $(cat "$work/install.log")"
dpkg-query --listfiles pinvora >"$work/files"
[ "$(command -v pinvora)" = /usr/bin/pinvora ] || fail "pinvora is not the installed /usr/bin/pinvora"

start_desktop 1280x800
private_home "$work"

# Started by name, as the desktop entry's Exec does.
pinvora >"$work/pinvora.out" 2>&1 & program=$!; helpers+=("$program")
wait_for 20 notes_at_least 1 || fail "the installed program showed no note"
# A note window carries the icon file's small sizes only when the program found it; without it
# Qt gives the window its own 48 × 48 default.
note=$(note_windows | head -1)
xprop -id "$note" _NET_WM_ICON | grep -q "Icon (32 x 32)" ||
  fail "the installed program did not find its icon file"

# "+ Новая заметка", the first entry of the tray menu. Each step through the menu is tried
# again, as a user would, while its effect does not show.
new_note_from_tray() { open_tray_menu && xdotool mousemove $((X + 60)) $((Y + 10)) click 1; }
act_until 60 15 "notes_at_least 2" new_note_from_tray ||
  fail "the tray menu did not create a second note"

# "Настройки" is the sixth entry; the autostart switch is the dialog's first field, "ОК" its
# default button.
open_settings() { open_tray_menu && xdotool key --delay 100 Down Down Down Down Down Down Return; }
act_until 60 15 "xdotool search --onlyvisible --name ^Настройки$" open_settings ||
  fail "the settings did not open"
settings=$(xdotool search --onlyvisible --name '^Настройки$' | head -1)
xdotool windowactivate --sync "$settings" key --delay 100 space Return
entry="$XDG_CONFIG_HOME/autostart/Pinvora.desktop"
wait_for 10 test -f "$entry" || fail "switching autostart on wrote no $entry"
grep -qx 'Exec="/usr/bin/pinvora"' "$entry" ||
  fail "the autostart entry does not start the installed program: $(grep Exec "$entry")"

# "Выход", the last entry.
choose_quit() { open_tray_menu && xdotool key Up Return; }
program_ended() { ! kill -0 "$program" 2>/dev/null; }
act_until 60 20 program_ended choose_quit || fail "the program did not end after Выход"
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status after Выход"
[ -f "$data/notes.db.bak.2" ] || fail "quitting took no backup"
[ "$(sqlite3 "$data/notes.db" "SELECT COUNT(*) FROM notes")" -eq 2 ] || fail "the notes were not stored"

apt-get remove -y pinvora >"$work/remove.log" 2>&1 || fail "apt-get remove: $(cat "$work/remove.log")"
dpkg-query --show pinvora >/dev/null 2>&1 && fail "the package is still known to dpkg"
while read -r path; do
  # Folders such as /usr/share/icons stay for the other packages that use them.
  if [ -e "$path" ] && [ ! -d "$path" ]; then fail "$path is left after the removal"; fi
done <"$work/files"
leftover=$(find "$work"/*.upper -iname '*pinvora*' -not -type c | head -5)
[ -z "$leftover" ] || fail "left after the removal: $leftover"
[ "$(sqlite3 "$data/notes.db" "SELECT COUNT(*) FROM notes")" -eq 2 ] ||
  fail "the user's notes did not stay"
echo "installed package: 1 passed, 0 failed"
