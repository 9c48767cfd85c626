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
ctest --output-on-failure --timeout 300 -j "${FW_TEST_JOBS:-$(nproc)}" "$@" </dev/null
