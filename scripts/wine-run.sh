#!/usr/bin/env bash
# How ctest runs a Windows build's test programs (the build's emulator):
#   wine-run.sh BUILD_DIR PROGRAM [ARGS...]
# under Wine, in the prefix and display of the build's fixture
# (BUILD_DIR/wine-fixture.env), with the one retry policy of host-retry.sh:
# only a host-side failure runs again. Without the fixture (gtest's listing
# of the tests, before any test runs) the prefix alone is used.
set -eu
scripts=$(cd "$(dirname "$0")" && pwd)
build=$1
shift
# shellcheck source=wine-env.sh
. "$scripts/wine-env.sh"
# shellcheck source=host-retry.sh
. "$scripts/host-retry.sh"
if [ -f "$build/wine-fixture.env" ]; then
  # shellcheck disable=SC1091
  . "$build/wine-fixture.env"
else
  export WINEPREFIX=$build/wineprefix
fi
name="$(basename "$build"): $(basename "$1")"
for arg in "$@"; do
  case $arg in --gtest_filter=*) name="$name ${arg#--gtest_filter=}" ;; esac
done
log=$(mktemp)
trap 'rm -f "$log"' EXIT
rc=0
fw_host_run "$name" "$log" fw_wine_run "$@" || rc=$?
cat "$log"
exit $rc
