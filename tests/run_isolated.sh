#!/usr/bin/env bash
# Runs one test program with a private home, configuration and runtime folder and Qt's
# offscreen platform, so that it never reads or writes the user's notes or settings.
set -u
# shellcheck source=scripts/lib/common.sh
source "$(dirname "$0")/../scripts/lib/common.sh"
begin test
private_home "$work"
export QT_QPA_PLATFORM="${PINVORA_TEST_QPA:-offscreen}"
"$@"
