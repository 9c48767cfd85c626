#!/usr/bin/env bash
# Runs one build tree's ctest suite, the way `make test` runs them all:
#   run-tests.sh BUILD_DIR [ctest args...]     e.g. build/win32 -R Pattern
# A Windows tree's tests start their own Wine prefix and Xvfb display (a
# fixture). The native tree holds every suite (see scripts/test.sh): there,
# -L unit picks its own gtest cases, -R '^win32/' one Windows tree, -L host the
# real hosts; test names start with their tree's name.
#   FW_TEST_JOBS   parallel tests (default: the cores this process may use)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
shift
exec ctest --test-dir "$build" -j "${FW_TEST_JOBS:-$(nproc)}" --timeout 300 \
  --resource-spec-file "$root/tests/resources.json" --output-on-failure --test-output-size-failed 100000000 \
  "$@" </dev/null
