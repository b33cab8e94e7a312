#!/usr/bin/env bash
# The Windows form of run_isolated.sh: runs one Windows test program under Wine in its own
# copy of a fresh Wine prefix (PINVORA_WINE_TEMPLATE, made by scripts/windows-test), so its
# registry, profile, data and temporary folders are its own. Needs an X display.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/wine-env.sh
source "$top/scripts/wine-env.sh"
if [ ! -d "${PINVORA_WINE_TEMPLATE:-}" ]; then
  echo "run_isolated_wine: PINVORA_WINE_TEMPLATE names no Wine prefix" >&2
  exit 1
fi
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/pinvora-wine-test.XXXXXX")
export WINEPREFIX="$sandbox/prefix"
trap '"$wineserver" -k >/dev/null 2>&1; rm -rf "$sandbox"' EXIT
cp -a "$PINVORA_WINE_TEMPLATE" "$WINEPREFIX"
"$wineserver" -p >/dev/null 2>&1
"$wine" "$@"
