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
# Everything else in parallel first, then the tests that drive the one mouse and
# keyboard of the display, alone.
status=0
ctest --output-on-failure --timeout 300 -j "${FW_TEST_JOBS:-$(nproc)}" -LE '^input$' "$@" </dev/null || status=1
if ctest -N -L '^input$' "$@" </dev/null | grep -q 'Test *#'; then
  ctest --output-on-failure --timeout 300 -j 1 -L '^input$' "$@" </dev/null || status=1
fi
exit $status
