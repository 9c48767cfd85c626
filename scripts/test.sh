#!/usr/bin/env bash
# Everything `make test` runs, after `make build`: one ctest in the native
# tree, which holds every suite (tests/suites/CMakeLists.txt: the native gtest
# cases, both Windows trees under Wine, the sanitized native tree, every
# scripts/test-*.sh and the source checks), side by side on the cores this run
# may use. A failed test's output is printed whole. Host-side failures run
# again by the one policy of scripts/host-retry.sh, and the summary at the end
# names every rerun.
#   FW_TEST_JOBS  parallel tests (default: nproc, so taskset limits it too)
#   more arguments go to ctest, e.g. -L host or -R Pattern
set -eu
cd "$(dirname "$0")/.."
mkdir -p build
FW_RERUN_LOG=$PWD/build/reruns.log
export FW_RERUN_LOG
: >"$FW_RERUN_LOG"
rc=0
ctest --test-dir build/native -j "${FW_TEST_JOBS:-$(nproc)}" --timeout 300 \
  --resource-spec-file "$PWD/tests/resources.json" --output-on-failure --test-output-size-failed 100000000 \
  "$@" </dev/null || rc=$?
if [ -s "$FW_RERUN_LOG" ]; then
  echo "Host-side failures that ran again (scripts/host-retry.sh), each named with its attempt:"
  sed 's/^/  /' "$FW_RERUN_LOG"
else
  echo "No test needed a rerun."
fi
exit $rc
