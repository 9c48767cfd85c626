#!/usr/bin/env bash
# `make demo`: a short stereo test signal (and its mono mix) through both 32-bit
# DLLs with a few parameter settings, into out/*.wav, under Wine in a prefix and
# Xvfb display of its own, and two of the renders through the LV2 bundles;
# prints flickhost info for both DLLs.
set -eu
scripts=$(cd "$(dirname "$0")" && pwd)
cd "$scripts/.."
host=dist/win32/flickhost.exe
for f in "$host" dist/win32/flickwise_stereo.dll dist/win32/flickwise_mono.dll dist/linux/lv2/flickwise_stereo.lv2/flickwise.so \
         dist/linux/lv2/flickwise_mono.lv2/flickwise.so; do
  [ -f "$f" ] || { echo "demo: $f is missing (run make build)" >&2; exit 1; }
done
mkdir -p out

# Two seconds at 44.1 kHz: a 441 Hz sine on the left, 662 Hz on the right, and a
# burst of noise from 0.8 s to 1.2 s; 16-bit PCM. The mono file is their mix.
/usr/bin/python3 - out/signal-stereo.wav out/signal-mono.wav <<'PYTHON'
import math, random, struct, sys, wave
rate, seconds = 44100, 2.0
random.seed(1)
frames = []
for i in range(int(rate * seconds)):
    t = i / rate
    burst = 0.6 * (random.random() * 2 - 1) if 0.8 <= t < 1.2 else 0.0
    frames.append((0.4 * math.sin(2 * math.pi * 441 * t) + burst,
                   0.4 * math.sin(2 * math.pi * 662 * t) + burst))
def write(path, channels, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", max(-32768, min(32767, round(s * 32767)))) for s in samples))
write(sys.argv[1], 2, [s for frame in frames for s in frame])
write(sys.argv[2], 1, [(l + r) / 2 for l, r in frames])
PYTHON

# shellcheck source=params.sh
. "$scripts/params.sh"
# shellcheck source=wine-env.sh
. "$scripts/wine-env.sh"
fw_wine_up "$PWD/build/wineprefix-demo" "$PWD/build/win32/tools/keepalive/keepalive.exe"

flickhost() { wine "$host" "$@" </dev/null 2>&1 | tr -d '\r'; }

# NAME=VALUE... -> --param INDEX=VALUE..., in the array params.
param_args() {
  local arg
  params=()
  for arg in "$@"; do
    params+=(--param "$(fw_param_index "${arg%%=*}")=${arg#*=}")
  done
}

for variant in stereo mono; do
  echo "== flickhost info dist/win32/flickwise_$variant.dll"
  flickhost info "dist/win32/flickwise_$variant.dll"
done

# name, DLL, input, parameters.
renders=(
  "stereo-default         stereo signal-stereo"
  "stereo-leap-0.5-flip   stereo signal-stereo leap=0.5 polarize=1"
  "stereo-leap-1-half     stereo signal-stereo leap=1 polarize=0.75"
  "stereo-implode         stereo signal-stereo leap=0.1 polarize=0 implode=1"
  "mono-default           mono   signal-mono"
  "mono-leap-0.06-flip    mono   signal-mono   leap=0.06 polarize=1"
  "mono-leap-0.35-flip    mono   signal-mono   leap=0.35 polarize=1"
  "mono-leap-0.1-half     mono   signal-mono   leap=0.1 polarize=0.75"
  "mono-leap-0.35-implode mono   signal-mono   leap=0.35 polarize=1 implode=1"
)
echo "== renders"
for line in "${renders[@]}"; do
  # shellcheck disable=SC2086
  set -- $line
  name=$1 variant=$2 input=$3
  shift 3
  param_args "$@"
  printf '%-22s ' "$name:"
  flickhost render "dist/win32/flickwise_$variant.dll" "out/$input.wav" "out/$name.wav" "${params[@]}"
done

# Two of them again through the native LV2 bundles, with lilv's lv2apply.
echo "== LV2 renders (lv2apply)"
lv2=http://www.grimbolt.example/plugins/flickwise
export LV2_PATH=$PWD/dist/linux/lv2:/usr/lib/lv2
lv2apply -i out/signal-stereo.wav -o out/lv2-stereo-leap-0.5-flip.wav -c leap 0.5 -c polarize 1 $lv2/stereo
lv2apply -i out/signal-mono.wav -o out/lv2-mono-leap-0.06-flip.wav -c leap 0.06 -c polarize 1 $lv2/mono

# 200 frames (4.5 ms) of the dry mono signal above the same stretch after
# three settings; the README shows this picture (docs/waveforms.png).
echo "== out/waveforms.png"
/usr/bin/python3 scripts/waveforms.py out/waveforms.png out/signal-mono.wav 2000 200 \
  "out/mono-leap-0.35-flip.wav=leap 0.35 (L = 17), polarize 1 (gain -1): every 18th frame flipped" \
  "out/mono-leap-0.1-half.wav=leap 0.1 (L = 3), polarize 0.75 (gain -0.5): every 4th frame flipped at half size" \
  "out/mono-leap-0.35-implode.wav=leap 0.35, polarize 1, implode on: every sample folded, every 18th flipped"

# The editor as it opens, and after host parameter changes and a real drag of
# the polarize fader; flickhost prints the callbacks the drag sent.
echo "== editor screenshots"
flickhost editor dist/win32/flickwise_stereo.dll --screenshot out/editor-default.png
param_args leap=0.35 implode=1
flickhost editor dist/win32/flickwise_stereo.dll --screenshot out/editor-moved.png \
  "${params[@]}" --drag 207,240:207,110

echo "== demo files in $PWD/out"
find out -maxdepth 1 -type f -printf '%10s  %f\n' | sort -k2
