#!/usr/bin/env bash
# Everything `make test` runs, after `make build`: the native suite, then the
# Windows suites of both bitnesses under Wine, then the extra checks. Ends with
# a summary that names every test that passed only on a second run.
set -eu
cd "$(dirname "$0")/.."
passed=0 failed=0
failures=()
FW_RERUN_LOG=$(mktemp)
export FW_RERUN_LOG
trap 'rm -f "$FW_RERUN_LOG"' EXIT

record_failure() {
  failed=$((failed + 1))
  failures+=("$1")
  echo "!! FAILED: $1"
}

run() {
  echo "== $*"
  local start=$SECONDS
  if "$@"; then
    passed=$((passed + 1))
  else
    record_failure "$*"
  fi
  echo "== $* took $((SECONDS - start)) s"
}

run scripts/run-tests.sh build/native
run scripts/run-tests.sh build/win32
run scripts/run-tests.sh build/win64
for extra in scripts/test-*.sh; do
  # A check that cannot run is a failure, not a skip.
  if [ -x "$extra" ]; then
    run "$extra"
  else
    record_failure "$extra is not executable (chmod +x it)"
  fi
done

echo "suites: $passed passed, $failed failed"
for f in "${failures[@]}"; do echo "  failed: $f"; done
if [ -s "$FW_RERUN_LOG" ]; then
  echo "tests that Wine killed after they had passed, and that passed on a second run:"
  sed 's/^/  /' "$FW_RERUN_LOG"
fi
[ $failed -eq 0 ]
