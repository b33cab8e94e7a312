#!/usr/bin/env bash
# The Windows form of run_isolated.sh: runs one Windows test program under Wine in its own
# copy of a fresh Wine prefix (PINVORA_WINE_TEMPLATE, made by scripts/windows-test), so its
# registry, profile, data and temporary folders are its own. Needs an X display.
set -u
# shellcheck source=scripts/lib/wine.sh
source "$(dirname "$0")/../scripts/lib/wine.sh"
[ -d "${PINVORA_WINE_TEMPLATE:-}" ] || fail "PINVORA_WINE_TEMPLATE names no Wine prefix"
begin wine-test
export WINEPREFIX="$work/prefix"
cp -a "$PINVORA_WINE_TEMPLATE" "$WINEPREFIX"
start_wine
"$wine" "$@"
