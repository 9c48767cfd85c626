#!/usr/bin/env bash
# Runs one build's ctest suite. Windows builds run under Wine, in a private
# prefix with its own Xvfb, so GUI tests get a real display.
#   run-tests.sh BUILD_DIR [ctest args...]
#   FW_TEST_JOBS   parallel tests (default: the cores this process may use)
#   FW_RERUN_LOG   a file that gets one line per test that needed a second run
set -eu
scripts=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
wine=no
if grep -q '^CMAKE_TOOLCHAIN_FILE.*mingw' "$build/CMakeCache.txt" 2>/dev/null; then
  wine=yes
  # shellcheck source=wine-env.sh
  . "$scripts/wine-env.sh"
  fw_wine_up "$build/wineprefix" "$build/tools/keepalive/keepalive.exe"
fi
cd "$build"
# Input tests are RUN_SERIAL: nothing else runs beside them, since even a window
# that another test opens makes Wine drop a modifier key that SendInput holds.
log=$build/last-run.log
set -o pipefail
if ctest --output-on-failure --timeout 300 -j "${FW_TEST_JOBS:-$(nproc)}" "$@" </dev/null 2>&1 | tee "$log"; then
  exit 0
fi
[ $wine = yes ] || exit 1

# Under heavy parallel load Wine's own process now and then dies by a signal in
# teardown, after the test has passed, or fails to start the program at all
# ("Application could not be started"); a fault in the Windows code it runs
# ends with the exception's code instead (see wine-env.sh). Natively a signal is
# the product or the test, so only here, and only when every failure is such a
# death after the test's own "PASSED" line or such a start that never reached
# the test, do the failed tests get one more run, alone.
failures=$(sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true)
[ -n "$failures" ] || exit 1

# The output that ctest kept of test NAME, without Wine's carriage returns.
test_output() {
  tr -d '\r' <"$build/Testing/Temporary/LastTest.log" |
    awk -v t="$1" '$0 ~ /^[0-9]+\/[0-9]+ Test: / { on = (substr($0, index($0, ": ") + 2) == t) }
                   on && /^<end of output>$/ { on = 0 }
                   on'
}

names=""
while IFS= read -r line; do
  name=$(echo "$line" | sed -E 's/^[[:space:]]+[0-9]+ - (.*) \([^()]*\)$/\1/')
  output=$(test_output "$name")
  case "$line" in
    *"(SEGFAULT)")
      if ! grep -q '^\[  PASSED  \] 1 test\.$' <<<"$output"; then
        echo "== $name died by a signal before it had passed: no rerun"
        exit 1
      fi ;;
    *)
      if ! grep -q '^Application could not be started' <<<"$output" || grep -q '^\[ RUN' <<<"$output"; then
        exit 1
      fi ;;
  esac
  names+="$name"$'\n'
done <<<"$failures"
names=${names%$'\n'}

echo "== passed, then Wine died by a signal, or Wine did not start them; run once more alone:"
echo "$names"
if [ -n "${FW_RERUN_LOG:-}" ]; then
  while IFS= read -r name; do echo "$(basename "$build"): $name"; done <<<"$names" >>"$FW_RERUN_LOG"
fi
ctest --rerun-failed --output-on-failure --timeout 300 -j 1 </dev/null
