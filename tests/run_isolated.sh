#!/usr/bin/env bash
# Runs one test program with a private home, configuration and runtime folder and Qt's
# offscreen platform, so that it never reads or writes the user's notes or settings.
set -u
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/pinvora-test.XXXXXX")
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/home" "$sandbox/config" "$sandbox/runtime"
chmod 700 "$sandbox/runtime"
export HOME="$sandbox/home"
export XDG_CONFIG_HOME="$sandbox/config"
export XDG_RUNTIME_DIR="$sandbox/runtime"
export QT_QPA_PLATFORM="${PINVORA_TEST_QPA:-offscreen}"
"$@"
