#!/usr/bin/env bash
# The second run of run-tests.sh must never hide a crash: it is given small
# ctest trees whose tests die by SIGSEGV once, before or after their "PASSED"
# line, or whose program Wine fails to start once, natively and in a build that
# runs under Wine, and must fail or rerun as a crash in the product, Wine's
# teardown or Wine's start deserves.
set -eu
scripts=$(cd "$(dirname "$0")" && pwd)
work=$scripts/../build/runner-test
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
# One prefix for the Wine cases, so that only the first one boots it.
export FW_PREFIX=$work/wineprefix

# What a gtest case prints; MODE says when it dies by a signal, on its first run
# only (a marker file remembers the run).
cat >"$work/fake-test.sh" <<'EOF'
#!/usr/bin/env bash
set -eu
mode=$1 marker=$2
first=no
[ -e "$marker" ] || { first=yes; : >"$marker"; }
if [ "$mode" = no-start ] && [ $first = yes ]; then
  echo "Application could not be started, or no application associated with the specified file."
  echo "ShellExecuteEx failed: Internal error."
  exit 1
fi
echo "[ RUN      ] Fake.Case"
if [ "$mode" = fail ]; then echo "[  FAILED  ] Fake.Case"; exit 1; fi
if [ "$mode" = crash-in-body ] && [ $first = yes ]; then kill -SEGV $$; fi
echo "[       OK ] Fake.Case (0 ms)"
echo "[  PASSED  ] 1 test."
if [ "$mode" = crash-after-pass ] && [ $first = yes ]; then kill -SEGV $$; fi
exit 0
EOF
chmod +x "$work/fake-test.sh"

# tree DIR KIND MODE...: a ctest tree with one test per MODE, named after it.
tree() {
  local dir=$1 kind=$2 mode
  shift 2
  mkdir -p "$dir"
  if [ "$kind" = wine ]; then
    echo "CMAKE_TOOLCHAIN_FILE:FILEPATH=/src/cmake/mingw-i686.cmake" >"$dir/CMakeCache.txt"
  else
    echo "CMAKE_BUILD_TYPE:STRING=Release" >"$dir/CMakeCache.txt"
  fi
  : >"$dir/CTestTestfile.cmake"
  for mode in "$@"; do
    echo "add_test($mode \"$work/fake-test.sh\" $mode \"$dir/$mode.ran\")" >>"$dir/CTestTestfile.cmake"
  done
}

# name, kind, expected status, tests expected in the rerun list, modes.
cases=(
  "native-crash-after-pass native 1 - crash-after-pass pass"
  "wine-crash-after-pass wine 0 crash-after-pass crash-after-pass pass"
  "wine-crash-in-body wine 1 - crash-in-body pass"
  "wine-crash-beside-a-failure wine 1 - crash-after-pass fail"
  "wine-did-not-start wine 0 no-start no-start pass"
  "native-did-not-start native 1 - no-start pass"
  "wine-did-not-start-beside-a-failure wine 1 - no-start fail"
)
status=0
for entry in "${cases[@]}"; do
  # shellcheck disable=SC2086
  set -- $entry
  name=$1 kind=$2 want=$3 rerun=$4
  shift 4
  dir=$work/$name
  tree "$dir" "$kind" "$@"
  rerun_log=$dir/reruns
  : >"$rerun_log"
  got=0
  FW_RERUN_LOG=$rerun_log "$scripts/run-tests.sh" "$dir" >"$dir.log" 2>&1 || got=$?
  listed=$(sed 's/^[^:]*: //' "$rerun_log" | paste -sd, -)
  [ "$rerun" != - ] || rerun=""
  # Every test must have run at least once, or the case shows nothing.
  ran=$(find "$dir" -name '*.ran' | wc -l)
  if [ "$got" -eq "$want" ] && [ "$listed" = "$rerun" ] && [ "$ran" -eq $# ]; then
    echo "ok   $name"
  else
    echo "FAIL $name: status $got (want $want), rerun '$listed' (want '$rerun'), $ran of $# ran; see $dir.log"
    status=1
  fi
done
exit $status
