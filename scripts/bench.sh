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
cat <<'LEGEND'
How to read the processing tables (the GUI benches name their own units):
  ns per frame   the time per stereo sample frame (bench_effect, bench_lv2: the best of 12 runs of
                 2 million frames; bench_peers: the lower quartile of its repetitions)
  effect, run    the plug-in's processReplacing (VST 2) or run (LV2) at the block size of the row
  baseline       a plain out = in x gain loop over the same buffers, compiled the same way:
                 about the least any effect can cost
  ratio          effect (or run) / baseline; bench_peers: "x Inv", "x route", "x amp" are
                 Flickwise's time over that of swh's Inverter pair, x42's stereoroute and the
                 LV2 example amplifier pair (see README.md)
  cpu@48k        the share of one CPU core that one instance takes at 48 kHz:
                 ns per frame x 48000 / 10^9, in percent
  bit-exact      the output equals the reference model's, sample for sample
  leap, implode  the parameter values of the row (polarize 0.8); kernels: the code the CPU got
LEGEND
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
