#!/usr/bin/env bash
# `make bench`: runs every bench_* executable of the native build, then those of
# the 32-bit Windows build under Wine.
set -eu
cd "$(dirname "$0")/.."
for b in $(find build/native/bench -type f -name 'bench_*' -perm -u+x 2>/dev/null | sort); do
  echo "== $b"
  "$b"
done
wine_benches=$(find build/win32/bench -type f -name 'bench_*.exe' 2>/dev/null | sort)
if [ -n "$wine_benches" ]; then
  export FW_PREFIX=$PWD/build/wineprefix-bench
  export FW_KEEPALIVE=$PWD/build/win32/tools/keepalive/keepalive.exe
  . scripts/wine-env.sh
  fw_wine_up
  for b in $wine_benches; do
    echo "== $b (wine)"
    wine "$b" </dev/null | tr -d '\r'
  done
fi
