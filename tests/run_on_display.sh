#!/usr/bin/env bash
# Runs one test program like run_isolated.sh, on an X display of its own (Xvfb) with Qt's xcb
# platform, for what only a real X server shows.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/virtual-display.sh
source "$top/scripts/virtual-display.sh"
start_virtual_display 1024x768 || exit 1
trap 'kill "$xvfb_pid" 2>/dev/null' EXIT
PINVORA_TEST_QPA=xcb "$top/tests/run_isolated.sh" "$@"
