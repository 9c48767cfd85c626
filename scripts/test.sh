#!/usr/bin/env bash
# Everything `make test` runs, after `make build`: the native suite, then the
# Windows suites of both bitnesses under Wine, then the extra native checks.
set -eu
cd "$(dirname "$0")/.."
status=0
run() {
  echo "== $*"
  "$@" || status=1
}
run scripts/run-tests.sh build/native
run scripts/run-tests.sh build/win32
run scripts/run-tests.sh build/win64
for extra in scripts/test-*.sh; do
  [ -x "$extra" ] && run "$extra"
done
exit $status
