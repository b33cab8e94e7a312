# shellcheck shell=bash
# Sourced first by a test that drives the real program on Linux: `start_session NAME` makes a
# work folder, starts the desktop and gives the program a private home, whose data folder is
# $data. Everything started is ended and the folder removed when the test ends, however it ends
# (scripts/lib/common.sh); fail MESSAGE ends the test with the end of the program's log.

# shellcheck source=tests/e2e/screen.sh
source "$(dirname "${BASH_SOURCE[0]}")/screen.sh"

start_session() {  # start_session NAME
  begin "$1"
  start_desktop 1280x800
  private_home "$work"
}
