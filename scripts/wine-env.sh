# shellcheck shell=bash
# Sourced, not run, the same way by every script that runs Windows programs:
#   . "$(dirname "$0")/wine-env.sh"
#   fw_wine_up PREFIX [KEEPALIVE]
# prepares the private Wine prefix PREFIX (or $FW_PREFIX when set) with an Xvfb display of its own and a
# persistent wineserver, and tears both down when the calling script exits (by
# an error or a signal too). KEEPALIVE, the path of keepalive.exe, keeps Wine's
# desktop process warm. Exports WINEPREFIX, DISPLAY, WINEDEBUG, WINEDLLOVERRIDES.
# A script with more to stop on exit names it with fw_at_exit COMMAND; it runs
# before Wine goes down. Under ctest, FW_WINE_FIXTURE names the file that the
# suite's fixture (wine-fixture.sh) wrote: fw_wine_up then joins that prefix and
# display, and the fixture stops them once the suite has ended.

export WINEDEBUG=${WINEDEBUG:--all}
# No debugger: a program that crashes then ends at once with the exception's
# code, instead of waiting in winedbg until its test times out.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
fw_xvfb=""
fw_prefix=""
fw_exit_commands=()

fw_at_exit() { fw_exit_commands+=("$1"); }

fw_wine_down() {
  local c
  for c in "${fw_exit_commands[@]}"; do "$c" || true; done
  fw_exit_commands=()
  # Only a prefix that this script set up: -k ends every process in it.
  if [ -n "$fw_prefix" ]; then WINEPREFIX=$fw_prefix wineserver -k >/dev/null 2>&1 || true; fi
  fw_prefix=""
  if [ -n "$fw_xvfb" ]; then kill "$fw_xvfb" >/dev/null 2>&1 || true; fi
  fw_xvfb=""
}

fw_start_xvfb() {
  local fifo n
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # -displayfd: Xvfb picks a free display and reports it once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  fw_xvfb=$!
  read -r n <"$fifo" || true
  rm -f "$fifo"
  [ -n "$n" ] || { echo "wine-env: Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$n
}

fw_copy_fonts() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts f
  mkdir -p "$fonts"
  for f in symbol tahoma marlett; do
    if [ -f "/usr/share/wine/fonts/$f.ttf" ]; then cp -n "/usr/share/wine/fonts/$f.ttf" "$fonts/"; fi
  done
}

fw_wine_up() {
  if [ -z "${1:-}" ]; then
    echo "wine-env: fw_wine_up needs a prefix" >&2
    return 1
  fi
  trap fw_wine_down EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  if [ -n "${FW_WINE_FIXTURE:-}" ]; then
    [ -f "$FW_WINE_FIXTURE" ] || { echo "wine-env: the fixture $FW_WINE_FIXTURE is not up" >&2; return 1; }
    # shellcheck disable=SC1090
    . "$FW_WINE_FIXTURE"
    return 0
  fi
  fw_wine_start "$@"
}

# fw_wine_start PREFIX [KEEPALIVE]: the display, the server and the prefix,
# with no hook that stops them (fw_wine_down does, or wine-fixture.sh down).
fw_wine_start() {
  # Xvfb first: a desktop started without DISPLAY stays on the null driver.
  fw_start_xvfb
  fw_prefix=${FW_PREFIX:-$1}
  mkdir -p "$fw_prefix"
  export WINEPREFIX=$fw_prefix
  # Helpers that inherit our stdout would keep pipes (and ctest) open forever.
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot -i </dev/null >/dev/null 2>&1
  fw_copy_fonts
  # Without a window manager, destroying a managed top-level window takes 2 s.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
  if [ -n "${2:-}" ] && [ -f "$2" ]; then
    wine "$2" </dev/null >/dev/null 2>&1 &
  fi
}
