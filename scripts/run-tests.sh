#!/usr/bin/env bash
# Runs one build's ctest suite. Windows builds run under Wine, in a private
# prefix with its own Xvfb, so GUI tests get a real display.
#   run-tests.sh BUILD_DIR [ctest args...]
set -eu
build=$(cd "$1" && pwd)
shift
if grep -q '^CMAKE_TOOLCHAIN_FILE.*mingw' "$build/CMakeCache.txt" 2>/dev/null; then
  export FW_PREFIX=${FW_PREFIX:-$build/wineprefix}
  export FW_KEEPALIVE=$build/tools/keepalive/keepalive.exe
  # shellcheck source=wine-env.sh
  . "$(dirname "$0")/wine-env.sh"
  fw_wine_up
fi
cd "$build"
# Input tests are RUN_SERIAL: nothing else runs beside them, since even a window
# that another test opens makes Wine drop a modifier key that SendInput holds.
log=$build/last-run.log
set -o pipefail
if ctest --output-on-failure --timeout 300 -j "${FW_TEST_JOBS:-$(nproc)}" "$@" </dev/null 2>&1 | tee "$log"; then
  exit 0
fi
# Under heavy parallel load Wine's own process now and then dies by a signal
# in teardown, after the test has passed; a fault in the Windows code it runs
# ends with the exception's code instead (see wine-env.sh). Only when every
# failure is such a signal do the failed tests get one more run, alone, and
# they are named either way.
failures=$(sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true)
if [ -z "$failures" ] || echo "$failures" | grep -qv '(SEGFAULT)$'; then
  exit 1
fi
echo "== died by a signal, run once more alone:"
echo "$failures"
ctest --rerun-failed --output-on-failure --timeout 300 -j 1 </dev/null
