#!/usr/bin/env bash
# Everything `make test` runs, after `make build`: the native suite, then the
# Windows suites of both bitnesses under Wine, then the extra checks.
set -u
cd "$(dirname "$0")/.."
passed=0 failed=0
run() {
  echo "== $*"
  local start=$SECONDS
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "!! FAILED: $*"
  fi
  echo "== $* took $((SECONDS - start)) s"
}
run scripts/run-tests.sh build/native
run scripts/run-tests.sh build/win32
run scripts/run-tests.sh build/win64
for extra in scripts/test-*.sh; do
  [ -x "$extra" ] && run "$extra"
done
echo "suites: $passed passed, $failed failed"
[ $failed -eq 0 ]
