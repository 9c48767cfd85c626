#!/usr/bin/env bash
# Everything `make test` runs, after `make build`: the native suite, then the
# Windows suites of both bitnesses under Wine, then the extra checks. Ends with
# a summary that names every test that passed only on a second run.
#
# On 8 cores or more the checks run side by side in a few lanes (each has its
# own Wine prefix and display), the longest first, with each one's output
# printed whole when it ends; on fewer they run one after another, as printed.
#   FW_TEST_LANES  how many lanes (default 3 on 8 cores or more, else 1)
set -eu
cd "$(dirname "$0")/.."
FW_RERUN_LOG=$(mktemp)
export FW_RERUN_LOG
logs=$(mktemp -d)
trap 'rm -rf "$FW_RERUN_LOG" "$logs"' EXIT
lanes=${FW_TEST_LANES:-$([ "$(nproc)" -ge 8 ] && echo 3 || echo 1)}

# The three ctest suites go one after another in one lane: each uses every core.
suites=(
  "scripts/run-tests.sh build/native"
  "scripts/run-tests.sh build/win32"
  "scripts/run-tests.sh build/win64"
)
# The rest, the slowest first, so that no lane is left with a long one at the end.
slow_first=(test-ardour test-validate test-installer test-fuzz test-reproducible test-lmms)
extras=()
for name in "${slow_first[@]}"; do
  [ -e "scripts/$name.sh" ] && extras+=("scripts/$name.sh")
done
for extra in scripts/test-*.sh; do
  case " ${extras[*]} " in *" $extra "*) ;; *) extras+=("$extra") ;; esac
done

# check N COMMAND: runs one check; its output, time and status go to $logs/N.*
check() {
  local n=$1 start=$SECONDS rc=0
  shift
  echo "$*" >"$logs/$n.name"
  # A check that cannot run is a failure, not a skip.
  if [ "${1#scripts/test-}" != "$1" ] && [ ! -x "$1" ]; then
    echo "$1 is not executable (chmod +x it)" >"$logs/$n.out"
    rc=126
  else
    "$@" >"$logs/$n.out" 2>&1 </dev/null || rc=$?
  fi
  echo $((SECONDS - start)) >"$logs/$n.time"
  echo $rc >"$logs/$n.rc"
}

passed=0 failed=0 shown=0
failures=()
show() { # N: prints a finished check and counts it
  local n=$1 name
  name=$(cat "$logs/$n.name")
  echo "== $name"
  cat "$logs/$n.out"
  if [ "$(cat "$logs/$n.rc")" -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("$name")
    echo "!! FAILED: $name"
  fi
  echo "== $name took $(cat "$logs/$n.time") s"
  shown=$((shown + 1))
}
# Prints, in their numbered order, the checks that have ended and whose
# predecessors were printed; with one lane that is the order they ran in.
show_finished() {
  while [ -f "$logs/$shown.rc" ]; do show "$shown"; done
}

jobs=0
n=0
run_suites() {
  local first=$1 i
  for i in "${!suites[@]}"; do
    # shellcheck disable=SC2086
    check $((first + i)) ${suites[$i]}
  done
}
start_job() { # COMMAND...: in a lane of its own once one is free
  while [ "$jobs" -ge "$lanes" ]; do
    wait -n || true
    jobs=$((jobs - 1))
    show_finished
  done
  "$@" &
  jobs=$((jobs + 1))
}

if [ "$lanes" -le 1 ]; then
  run_suites 0
  show_finished
  n=${#suites[@]}
  for extra in "${extras[@]}"; do
    check "$n" "$extra"
    show_finished
    n=$((n + 1))
  done
else
  start_job run_suites 0
  n=${#suites[@]}
  for extra in "${extras[@]}"; do
    start_job check "$n" "$extra"
    n=$((n + 1))
  done
  wait
  show_finished
fi

echo "suites: $passed passed, $failed failed"
for f in "${failures[@]}"; do echo "  failed: $f"; done
if [ -s "$FW_RERUN_LOG" ]; then
  echo "tests that Wine killed after they had passed, or did not start, and that passed on a second run:"
  sed 's/^/  /' "$FW_RERUN_LOG"
fi
[ $shown -eq "$n" ] || { echo "test.sh: $((n - shown)) checks left no result"; exit 1; }
[ $failed -eq 0 ]
