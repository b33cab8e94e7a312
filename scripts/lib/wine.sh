# shellcheck shell=bash
# Sourced by the scripts that run the Windows programs under Wine: their desktop, and the
# environment of a Russian Windows (code page 1251) whose user's profile folder has a Cyrillic
# name, which is where narrow file names break.

# shellcheck source=scripts/lib/desktop.sh
source "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
WINE_USER="Тест"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 USER="$WINE_USER"

# start_wine starts the server of the prefix in WINEPREFIX, writing nowhere: one started by a
# later run would keep that run's output pipe open until it ends.
start_wine() {
  "$wineserver" -p >/dev/null 2>&1
}

# stop_wine ends every Wine process of the prefix; the end of the script (common.sh) calls it.
stop_wine() {
  [ -z "${WINEPREFIX:-}" ] || "$wineserver" -k >/dev/null 2>&1 || true
}

# A new Windows session, as after logging in again: every program of the old one ended.
restart_wine() {
  stop_wine
  "$wineserver" -w
  start_wine
}

# make_wine_prefix FOLDER makes a fresh Wine prefix there and exports WINEPREFIX.
make_wine_prefix() {
  export WINEPREFIX=$1
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  start_wine
  "$wine" winecfg /v win10 >/dev/null 2>&1
}

# Wine docks its tray icons in a tray host of a fixed width.
WINE_TRAY_WIDTH=(--widthtype pixel --width 64)
# start_wine_desktop WIDTHxHEIGHT: the desktop (desktop.sh) for Wine's programs.
start_wine_desktop() {
  start_desktop "$1" "${WINE_TRAY_WIDTH[@]}"
  # Wine reads the keyboard layouts once: Cyrillic typing needs the Russian one before it starts.
  setxkbmap -layout us,ru
}

# The user's profile folder of the current prefix, as a path of this machine.
wine_profile() {
  echo "$WINEPREFIX/drive_c/users/$WINE_USER"
}
