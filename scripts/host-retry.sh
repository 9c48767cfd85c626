# shellcheck shell=bash
# The one retry policy of every suite. Sourced, not run:
#   . "$(dirname "$0")/host-retry.sh"
#   fw_host_run NAME LOG COMMAND...
# runs COMMAND (a program or a shell function) with its output in LOG, and
# runs it again, up to FW_HOST_ATTEMPTS times in all (default 8), only while
# its failure is host-side. A run is host-side when it ends with status 75 and
# its output's last line reads "host-side: REASON"; that is how each kind of
# run says so (fw_wine_verdict for a Windows program under Wine, the Ardour and
# LMMS scripts for one session or render, flickhost validate for check
# processes that Wine did not start). Every rerun gets one line in
# $FW_RERUN_LOG, which the summary of `make test` prints. Any other failure
# is final at once: a failure of our code is never run again.
#
# Host-side failures, and why each is not ours:
# - Wine failed to start the program ("Application could not be started",
#   with no test output), or a process that a program started (flickhost's
#   check processes): the same program starts when asked again.
# - Wine's own process died by a signal after the test had printed PASSED: a
#   fault in the Windows code ends with the exception's code instead.
# - LMMS aborted on its way out ("QThread: Destroyed while thread is still
#   running"), a plug-in in the project or not.
# - Ardour died before the last render of a session, its JACK server did not
#   start, or Ardour finished a session whose export never ran ("the export
#   did not run"): Ardour 7.3 corrupts its own heap now and then, with
#   Debian's eg-amp alone too; on two busy cores about one run in three dies,
#   hence the eight attempts, and so the unit of a rerun is one program run,
#   never a whole suite.

FW_HOST_SIDE=75

fw_host_side_reason() { # LOG -> the reason, when its last line gives one
  local last
  last=$(tail -n 1 "$1" 2>/dev/null | tr -d '\r')
  case $last in "host-side: "*) echo "${last#host-side: }" ;; *) return 1 ;; esac
}

fw_host_run() {
  local name=$1 log=$2 attempts=${FW_HOST_ATTEMPTS:-8} attempt=1 rc reason
  shift 2
  while :; do
    rc=0
    "$@" >"$log" 2>&1 </dev/null || rc=$?
    [ $rc -eq $FW_HOST_SIDE ] && reason=$(fw_host_side_reason "$log") || return $rc
    if [ $attempt -ge "$attempts" ]; then
      echo "host-side failure $attempt times in a row, giving up: $reason" >>"$log"
      return 1
    fi
    if [ -n "${FW_RERUN_LOG:-}" ]; then
      echo "$name: $reason (attempt $((attempt + 1)) of at most $attempts)" >>"$FW_RERUN_LOG"
    fi
    echo "$name: host-side, running it again: $reason" >&2
    attempt=$((attempt + 1))
  done
}

# fw_wine_run PROGRAM [ARGS...]: runs a Windows program under Wine and prints
# its output; a host-side failure (see above) ends with the reason and 75. A
# run is stopped after FW_WINE_TIMEOUT seconds (default 600), which is final.
fw_wine_run() {
  local out rc=0 reason=""
  out=$(mktemp)
  timeout -k 5 "${FW_WINE_TIMEOUT:-600}" wine "$@" </dev/null >"$out" 2>&1 || rc=$?
  tr -d '\r' <"$out"
  if [ $rc -ne 0 ]; then
    if grep -q '^Application could not be started' "$out" && ! grep -q '^\[ RUN' "$out"; then
      reason="Wine did not start $(basename "$1")"
    elif [ $rc -gt 128 ] && [ $rc -lt 160 ] && grep -q '^\[  PASSED  \] ' "$out"; then
      reason="Wine died by signal $((rc - 128)) after the test had passed"
    elif grep -q '^host-side: ' "$out"; then
      # A process that the program started did not start (ChildProcess says so).
      reason=$(grep '^host-side: ' "$out" | tail -n 1 | tr -d '\r' | cut -c12-)
    fi
  fi
  rm -f "$out"
  [ -n "$reason" ] || return $rc
  echo "host-side: $reason"
  return $FW_HOST_SIDE
}
