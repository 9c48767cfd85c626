#!/usr/bin/env bash
# `make bench`: runs every bench_* executable of the native build, then those of
# the 32-bit Windows build and the effect's of the 64-bit one under Wine (own
# prefix and Xvfb, see wine-env.sh).
#   FW_NATIVE_BUILD, FW_WIN32_BUILD, FW_WIN64_BUILD  other build directories
#   (default build/native, build/win32, build/win64)
set -eu
scripts=$(cd "$(dirname "$0")" && pwd)
cd "$scripts/.."
native=${FW_NATIVE_BUILD:-build/native}
win32=${FW_WIN32_BUILD:-build/win32}
win64=${FW_WIN64_BUILD:-build/win64}
for b in $(find "$native/bench" -type f -name 'bench_*' -perm -u+x 2>/dev/null | sort); do
  echo "== $b"
  case $b in
    # The editor's benchmarks draw on an X server of their own.
    *_x11) xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$b" ;;
    *) "$b" ;;
  esac
done
wine_benches=$( (find "$win32/bench" -type f -name 'bench_*.exe'; find "$win64/bench" -type f -name 'bench_effect.exe') 2>/dev/null | sort)
if [ -n "$wine_benches" ]; then
  # shellcheck source=wine-env.sh
  . "$scripts/wine-env.sh"
  fw_wine_up "$PWD/$win32/wineprefix-bench" "$PWD/$win32/tools/keepalive/keepalive.exe"
  for b in $wine_benches; do
    echo "== $b (wine)"
    wine "$b" </dev/null | tr -d '\r'
  done
fi
