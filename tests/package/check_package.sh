#!/usr/bin/env bash
# Checks a Debian package of the program as a distribution would: lintian reports no error,
# and its desktop entry and AppStream metainfo pass their validators.
set -euo pipefail
deb=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/pinvora-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

passed=0 failed=0
check() {  # check COMMAND...
  if "$@" >"$work/out" 2>&1; then
    passed=$((passed + 1))
  else
    echo "package: FAIL: $*" >&2
    cat "$work/out" >&2
    failed=$((failed + 1))
  fi
}

check lintian --fail-on error "$deb"
dpkg-deb --extract "$deb" "$work/root"
for entry in "$work"/root/usr/share/applications/*.desktop; do
  check desktop-file-validate "$entry"
done
# The project's web address is not checked over the network: the build machine may have none.
for metainfo in "$work"/root/usr/share/metainfo/*.metainfo.xml; do
  check appstreamcli validate --no-net "$metainfo"
done
echo "package checks: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
