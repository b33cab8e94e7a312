# shellcheck shell=bash
# Sourced by the scripts that run the Windows programs under Wine: the environment of a
# Russian Windows (code page 1251) whose user's profile folder has a Cyrillic name, which is
# where narrow file names break.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
WINE_USER="Тест"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 USER="$WINE_USER"

# make_wine_prefix FOLDER makes a fresh Wine prefix there and exports WINEPREFIX. The server
# is started first writing nowhere: one started by a later run would keep that run's output
# pipe open until it ends.
make_wine_prefix() {
  export WINEPREFIX=$1
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$wineserver" -p >/dev/null 2>&1
  "$wine" winecfg /v win10 >/dev/null 2>&1
}

# The user's profile folder of the current prefix, as a path of this machine.
wine_profile() {
  echo "$WINEPREFIX/drive_c/users/$WINE_USER"
}
