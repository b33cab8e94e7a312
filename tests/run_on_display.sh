#!/usr/bin/env bash
# Runs one test program like run_isolated.sh, on an X display of its own (Xvfb) with Qt's xcb
# platform, for what only a real X server shows.
set -u
# shellcheck source=scripts/lib/desktop.sh
source "$(dirname "$0")/../scripts/lib/desktop.sh"
trap end_all EXIT
start_display 1024x768
PINVORA_TEST_QPA=xcb "$top/tests/run_isolated.sh" "$@"
