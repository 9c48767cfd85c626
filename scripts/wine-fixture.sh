#!/usr/bin/env bash
# The Wine prefix and Xvfb display of one suite, as a ctest fixture:
#   wine-fixture.sh up ENV_FILE PREFIX [KEEPALIVE]
# starts the display and a persistent wineserver over PREFIX and writes
# ENV_FILE, which the suite's programs read (wine-run.sh, and fw_wine_up when
# FW_WINE_FIXTURE names the file);
#   wine-fixture.sh down ENV_FILE
# stops what "up" started, by the process IDs it wrote.
set -eu
scripts=$(cd "$(dirname "$0")" && pwd)
action=$1 env_file=$2

down() {
  [ -f "$env_file" ] || return 0
  local WINEPREFIX="" fw_fixture_xvfb=""
  # shellcheck disable=SC1090
  . "$env_file"
  rm -f "$env_file"
  [ -z "$WINEPREFIX" ] || WINEPREFIX=$WINEPREFIX wineserver -k >/dev/null 2>&1 || true
  # Only our Xvfb: a run that was killed may have left a file whose ID is reused.
  if [ -n "$fw_fixture_xvfb" ] && tr '\0' ' ' <"/proc/$fw_fixture_xvfb/cmdline" 2>/dev/null | grep -q '^Xvfb '; then
    kill "$fw_fixture_xvfb" 2>/dev/null || true
  fi
}

case $action in
  up)
    down
    # shellcheck source=wine-env.sh
    . "$scripts/wine-env.sh"
    mkdir -p "$(dirname "$env_file")"
    # The server that listing the tests started may still be there, and then
    # no persistent one starts: it is ours, in our own prefix.
    prefix=$3
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    # A start that fails half way takes down what it started, and says so.
    trap '[ -f "$env_file" ] || { echo "wine-fixture: Wine did not come up over $prefix"; fw_wine_down; }' EXIT
    fw_wine_start "$prefix" "${4:-}"
    {
      echo "export WINEPREFIX='$WINEPREFIX' DISPLAY='$DISPLAY'"
      echo "fw_fixture_xvfb=$fw_xvfb"
    } >"$env_file"
    echo "Wine prefix $WINEPREFIX on display $DISPLAY"
    ;;
  down) down ;;
  *) echo "wine-fixture: up or down, not $action" >&2; exit 2 ;;
esac
