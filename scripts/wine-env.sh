# Sourced, not run: prepares a private Wine prefix with its own Xvfb display and
# a persistent wineserver, and tears both down when the calling script exits.
#   FW_PREFIX   the prefix to use (default: build/wineprefix under the project)
#   FW_KEEPALIVE path of keepalive.exe, which keeps Wine's desktop process warm
# Exports WINEPREFIX, DISPLAY, WINEDEBUG, WINEDLLOVERRIDES.

fw_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${FW_PREFIX:-$fw_root/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No debugger: a program that crashes then ends at once with the exception's
# code, instead of waiting in winedbg until its test times out.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
fw_xvfb=""

fw_wine_down() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$fw_xvfb" ] && kill "$fw_xvfb" >/dev/null 2>&1 || true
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

fw_wine_up() {
  fw_start_xvfb
  trap fw_wine_down EXIT INT TERM
  mkdir -p "$WINEPREFIX"
  # Helpers that inherit our stdout would keep pipes (and ctest) open forever.
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot -i </dev/null >/dev/null 2>&1
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  for f in symbol tahoma marlett; do
    [ -f "/usr/share/wine/fonts/$f.ttf" ] && cp -n "/usr/share/wine/fonts/$f.ttf" "$fonts/" || true
  done
  # Without a window manager, destroying a managed top-level window takes 2 s.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
  if [ -n "${FW_KEEPALIVE:-}" ] && [ -f "$FW_KEEPALIVE" ]; then
    wine "$FW_KEEPALIVE" </dev/null >/dev/null 2>&1 &
  fi
}
