#!/usr/bin/env bash
# The Linux VST 2 plug-ins give exactly the 32-bit DLLs' audio: the LMMS test
# signal goes through each .so natively and through the DLL of the same build
# with flickhost render under Wine, with the same parameter values, and the two
# renders must hold the same samples, bit for bit. Wine gets a prefix and an
# Xvfb display of its own.
#   FW_NATIVE_BUILD   build tree to take the helpers from (default build/native)
set -eu
cd "$(dirname "$0")/.."
root=$PWD
native=$(cd "${FW_NATIVE_BUILD:-build/native}" && pwd)
render=$native/tests/lxvst/lxvst_render
signal=$native/tests/lmms/lmms_check
host=$root/dist/win32/flickhost.exe
run=$root/build/lxvst/run
status=0

# Settings: a name, then INDEX=VALUE pairs for both hosts.
settings=(
  "defaults"
  "short-leap 0=0.06 1=1"
  "long-leap 0=1 1=0.8"
  "implode-on 0=0.1 1=1 2=1"
  "implode-0.5-is-off 0=0.2 1=0.9 2=0.5"
)

for f in "$render" "$signal" "$host" dist/win32/flickwise_stereo.dll dist/win32/flickwise_mono.dll \
         dist/linux/vst/flickwise_stereo.so dist/linux/vst/flickwise_mono.so; do
  [ -f "$f" ] || { echo "test-lxvst: $f is missing; run make build"; exit 1; }
done

rm -rf "$run"
mkdir -p "$run"
# shellcheck source=wine-env.sh
. scripts/wine-env.sh
# shellcheck source=host-retry.sh
. scripts/host-retry.sh
fw_wine_up "$root/build/wineprefix-lxvst" "$root/build/win32/tools/keepalive/keepalive.exe"

"$signal" signal "$run/signal.wav"
for variant in stereo mono; do
  for entry in "${settings[@]}"; do
    # shellcheck disable=SC2086
    set -- $entry
    name=$variant-$1
    shift
    flags=()
    for pair in "$@"; do flags+=(--param "$pair"); done
    # The mono builds take one channel: the left one of the signal.
    input=$run/signal.wav
    if [ $variant = mono ]; then
      input=$run/signal-left.wav
      [ -f "$input" ] || "$render" left "$run/signal.wav" "$input"
    fi
    if ! FW_WINE_TIMEOUT=120 fw_host_run "test-lxvst: $name" "$run/$name-dll.log" fw_wine_run "$host" render \
           "dist/win32/flickwise_$variant.dll" "$input" "$run/$name-dll.wav" "${flags[@]}"; then
      fail_text="flickhost render failed, see $run/$name-dll.log"
    elif ! "$render" render "dist/linux/vst/flickwise_$variant.so" "$input" "$run/$name-so.wav" "$@" \
           >"$run/$name-so.log" 2>&1; then
      fail_text="lxvst_render failed, see $run/$name-so.log"
    elif ! "$render" same "$run/$name-dll.wav" "$run/$name-so.wav" >"$run/$name.check" 2>&1; then
      fail_text="the renders differ: $(cat "$run/$name.check")"
    elif "$render" same "$input" "$run/$name-so.wav" >/dev/null 2>&1; then
      fail_text="both renders equal their input: the plug-ins did nothing"
    else
      echo "ok   $name: $(cat "$run/$name.check")"
      continue
    fi
    echo "FAIL $name: $fail_text"
    status=1
  done
done
if [ $status -eq 0 ]; then echo "Linux VST 2 test passed"; else echo "Linux VST 2 test FAILED"; fi
exit $status
