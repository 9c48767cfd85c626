#!/usr/bin/env bash
# shellcheck disable=SC2317  # host_job runs through fw_host_run
# The one retry policy (host-retry.sh) must rerun host-side failures only and
# never hide a failure of ours: Windows test programs go through wine-run.sh,
# the way ctest runs them, with a stand-in for wine that dies, fails or does
# not start on its first run as Wine does; other runs (an Ardour session, an
# LMMS render) go through fw_host_run and say themselves that they were
# host-side. Each case gives the status, the reruns named in FW_RERUN_LOG and
# the number of runs it must come to.
set -eu
scripts=$(cd "$(dirname "$0")" && pwd)
work=$scripts/../build/runner-test
rm -rf "$work"
mkdir -p "$work/bin"
work=$(cd "$work" && pwd)

# wine PROGRAM MODE: the stand-in. MODE's first-run behaviour, then a pass; a
# counter file counts the runs.
cat >"$work/bin/wine" <<'EOF2'
#!/usr/bin/env bash
mode=$2 runs=$FW_CASE_DIR/runs
echo x >>"$runs"
first=no
[ "$(wc -l <"$runs")" -gt 1 ] || first=yes
[ "$mode" = always-no-start ] && first=yes
if [ $first = yes ]; then
  case $mode in
    no-start | always-no-start)
      echo "Application could not be started, or no application associated with the specified file."
      exit 1 ;;
    no-start-after-run)
      echo "[ RUN      ] Fake.Case"
      echo "Application could not be started, or no application associated with the specified file."
      exit 1 ;;
    child-no-start)
      echo "[ RUN      ] Fake.Case"
      echo "host-side: Wine did not start check.exe (error 1359)"
      echo "[  FAILED  ] Fake.Case (3 ms)"
      exit 1 ;;
  esac
fi
echo "[ RUN      ] Fake.Case"
case $mode in
  fail) echo "[  FAILED  ] Fake.Case (0 ms)"; exit 1 ;;
  crash-in-body) [ $first = no ] || kill -SEGV $$ ;;
esac
echo "[       OK ] Fake.Case (0 ms)"
echo "[  PASSED  ] 1 test."
if [ "$mode" = crash-after-pass ] && [ $first = yes ]; then kill -SEGV $$; fi
exit 0
EOF2
chmod +x "$work/bin/wine"

# A run that says itself when it was host-side, as the Ardour and LMMS scripts'
# runs do: MODE's first run, then a pass.
host_job() {
  local mode=$1 runs=$FW_CASE_DIR/runs
  echo x >>"$runs"
  if [ "$(wc -l <"$runs")" -eq 1 ] || [ "$mode" = always-host-side ]; then
    case $mode in
      host-side | always-host-side) echo "rendered nothing"; echo "host-side: the host aborted its own job"; return 75 ;;
      host-side-then-fail) echo "host-side: the host died"; return 75 ;;
      75-without-reason) echo "our own code exited 75"; return 75 ;;
    esac
  fi
  [ "$mode" = host-side-then-fail ] && { echo "FAIL a wrong sample"; return 1; }
  echo "ok"
}

# name, how, expected status, expected reruns, expected runs, mode
cases=(
  "crash-after-pass wine 0 1 2 crash-after-pass"
  "crash-in-body wine 139 0 1 crash-in-body"
  "did-not-start wine 0 1 2 no-start"
  "did-not-start-after-it-ran wine 1 0 1 no-start-after-run"
  "its-child-did-not-start wine 0 1 2 child-no-start"
  "our-failure wine 1 0 1 fail"
  "never-starts wine 1 2 3 always-no-start"
  "host-side host 0 1 2 host-side"
  "host-side-then-our-failure host 1 1 2 host-side-then-fail"
  "always-host-side host 1 2 3 always-host-side"
  "75-without-a-reason host 75 0 1 75-without-reason"
)
# shellcheck source=host-retry.sh
. "$scripts/host-retry.sh"
export FW_HOST_ATTEMPTS=3
status=0
for entry in "${cases[@]}"; do
  read -r name how want want_reruns want_runs mode <<<"$entry"
  FW_CASE_DIR=$work/$name
  FW_RERUN_LOG=$FW_CASE_DIR/reruns
  export FW_CASE_DIR FW_RERUN_LOG
  mkdir -p "$FW_CASE_DIR"
  : >"$FW_RERUN_LOG"
  got=0
  if [ "$how" = wine ]; then
    PATH=$work/bin:$PATH "$scripts/wine-run.sh" "$FW_CASE_DIR" fake.exe "$mode" >"$FW_CASE_DIR/log" 2>&1 || got=$?
  else
    fw_host_run "$name" "$FW_CASE_DIR/log" host_job "$mode" 2>"$FW_CASE_DIR/notes" || got=$?
  fi
  reruns=$(wc -l <"$FW_RERUN_LOG")
  runs=$(wc -l <"$FW_CASE_DIR/runs")
  if [ "$got" -eq "$want" ] && [ "$reruns" -eq "$want_reruns" ] && [ "$runs" -eq "$want_runs" ]; then
    echo "ok   $name"
  else
    echo "FAIL $name: status $got (want $want), $reruns rerun(s) named (want $want_reruns), $runs run(s)" \
      "(want $want_runs); see $FW_CASE_DIR/log"
    sed 's/^/       /' "$FW_CASE_DIR/log"
    status=1
  fi
done
exit $status
