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
# A step's own output goes to out/demo.log; a step that fails shows it and stops the demo.
log=out/demo.log
: >"$log"
step() { # WHAT COMMAND...
  local what=$1 output
  shift
  if ! output=$("$@" 2>&1); then
    printf '%s\n' "$output"
    echo "demo: $what failed (the whole log: $log)" >&2
    exit 1
  fi
  printf '== %s\n%s\n' "$what" "$output" >>"$log"
}
# A step under Wine reports a failure in its output (wine's pipe loses the code).
checked_flickhost() {
  local output
  output=$(flickhost "$@")
  printf '%s\n' "$output"
  ! grep -q '^flickhost: error' <<<"$output"
}
# account FILE WHAT: one line of the account.
account() { printf '  %-34s %s\n' "$1" "$2"; }

# NAME=VALUE... -> --param INDEX=VALUE..., in the array params, and what the
# values mean, in the variable meaning (from the parameter table in README.md).
param_args() {
  local arg leap=0 polarize=0.5 implode=0
  params=()
  for arg in "$@"; do
    params+=(--param "$(fw_param_index "${arg%%=*}")=${arg#*=}")
    case ${arg%%=*} in
      leap) leap=${arg#*=} ;;
      polarize) polarize=${arg#*=} ;;
      implode) implode=${arg#*=} ;;
    esac
  done
  meaning=$(awk -v v="$leap" -v p="$polarize" -v i="$implode" 'BEGIN {
    L = 1 + int(80 * v ^ 1.5); g = (0.5 - p) * 2
    printf "leap %s (L = %d), polarize %s: every %s frame times %g%s", v, L, p,
      ordinal(L + 1), g, (i > 0.5 ? ", then folded" : "") }
    function ordinal(n) { return n ((n % 100 >= 11 && n % 100 <= 13) ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th") }')
}

echo "demo: 2 s at 44.1 kHz (441 Hz left, 662 Hz right, a noise burst at 0.8-1.2 s) through the"
echo "32-bit DLLs under Wine and the LV2 bundles, into $PWD/out:"
account out/signal-stereo.wav "the dry signal, 16-bit stereo"
account out/signal-mono.wav "its mono mix"
for variant in stereo mono; do
  step "flickhost info flickwise_$variant.dll" flickhost info "dist/win32/flickwise_$variant.dll"
  flickhost info "dist/win32/flickwise_$variant.dll" >"out/info-$variant.txt"
  account "out/info-$variant.txt" "what a host reads of flickwise_$variant.dll (flickhost info)"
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
for line in "${renders[@]}"; do
  # shellcheck disable=SC2086
  set -- $line
  name=$1 variant=$2 input=$3
  shift 3
  param_args "$@"
  step "render $name" checked_flickhost render "dist/win32/flickwise_$variant.dll" "out/$input.wav" "out/$name.wav" \
    "${params[@]}"
  account "out/$name.wav" "$variant DLL, $meaning"
done

# Two of them again through the native LV2 bundles, with lilv's lv2apply; the
# LV2 plug-in is the same engine, so the samples must be the DLL's.
lv2=http://www.grimbolt.example/plugins/flickwise
export LV2_PATH=$PWD/dist/linux/lv2:/usr/lib/lv2
same_samples() { # LV2.wav DLL.wav: whether the LV2 render holds the DLL's samples
  /usr/bin/python3 - "$1" "$2" <<'PYTHON'
import struct, sys
def samples(path):
    data = open(path, "rb").read()
    pos, bits = 12, 32
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if tag == b"fmt ":
            bits = struct.unpack("<H", data[pos + 22:pos + 24])[0]
        if tag == b"data":
            body = data[pos + 8:pos + 8 + size]
            return bits, struct.unpack("<%d%s" % (len(body) * 8 // bits, "h" if bits == 16 else "f"), body)
        pos += 8 + size + (size & 1)
    return bits, ()
bits, lv2 = samples(sys.argv[1])
_, dll = samples(sys.argv[2])
name = "out/" + sys.argv[2].split("/")[-1]
# lv2apply writes the input's format, 16-bit here: the DLL's floats as libsndfile rounds them.
if bits == 16:
    single = lambda v: struct.unpack("<f", struct.pack("<f", v))[0]  # libsndfile scales in float
    dll = tuple(round(single(x * 32767)) for x in dll)
worst = max((abs(x - y) for x, y in zip(lv2, dll)), default=0)
if len(lv2) == len(dll) and worst == 0:
    print("the samples of %s, to the bit%s" % (name, " once rounded to 16 bits, the input's format, which lv2apply keeps" if bits == 16 else ""))
else:
    print("NOT the samples of %s: %d against %d, largest difference %g" % (name, len(lv2), len(dll), worst))
PYTHON
}
step "lv2apply stereo" lv2apply -i out/signal-stereo.wav -o out/lv2-stereo-leap-0.5-flip.wav -c leap 0.5 -c polarize 1 \
  $lv2/stereo
account out/lv2-stereo-leap-0.5-flip.wav "the LV2 stereo bundle (lv2apply), leap 0.5, polarize 1:"
account "" "$(same_samples out/lv2-stereo-leap-0.5-flip.wav out/stereo-leap-0.5-flip.wav)"
step "lv2apply mono" lv2apply -i out/signal-mono.wav -o out/lv2-mono-leap-0.06-flip.wav -c leap 0.06 -c polarize 1 \
  $lv2/mono
account out/lv2-mono-leap-0.06-flip.wav "the LV2 mono bundle (lv2apply), leap 0.06, polarize 1:"
account "" "$(same_samples out/lv2-mono-leap-0.06-flip.wav out/mono-leap-0.06-flip.wav)"

# 200 frames (4.5 ms) of the dry mono signal above the same stretch after
# three settings; the README shows this picture (docs/waveforms.png).
step "out/waveforms.png" /usr/bin/python3 scripts/waveforms.py out/waveforms.png out/signal-mono.wav 2000 200 \
  "out/mono-leap-0.35-flip.wav=leap 0.35 (L = 17), polarize 1 (gain -1): every 18th frame flipped" \
  "out/mono-leap-0.1-half.wav=leap 0.1 (L = 3), polarize 0.75 (gain -0.5): every 4th frame flipped at half size" \
  "out/mono-leap-0.35-implode.wav=leap 0.35, polarize 1, implode on: every sample folded, every 18th flipped"
account out/waveforms.png "200 frames of the dry mono signal, then three settings; red: the flipped frames"

# The editor as it opens, and after host parameter changes and a real drag of
# the polarize fader; flickhost prints the callbacks the drag sent.
step "editor-default" checked_flickhost editor dist/win32/flickwise_stereo.dll --screenshot out/editor-default.png
account out/editor-default.png "the stereo DLL's editor as it opens, at the defaults"
param_args leap=0.35 implode=1
step "editor-moved" checked_flickhost editor dist/win32/flickwise_stereo.dll --screenshot out/editor-moved.png \
  "${params[@]}" --drag 207,240:207,110
automated=$(grep -c '^automate' <<<"$(sed -n '/^== editor-moved$/,$p' "$log")" || true)
account out/editor-moved.png "the editor after the host set leap 0.35 and implode on, and a real"
account "" "drag of the polarize fader from y 240 to 110 ($automated automate calls to the host)"
# The same editor on Linux: the stereo LV2 UI in our own X11 host, on the same
# display, after the same settings and drag.
step "editor-linux" build/native/tests/x11host/x11host shot lv2 dist/linux/lv2/flickwise_stereo.lv2 \
  $lv2/stereo --screenshot out/editor-linux.png --param 0=0.35 --param 2=1 --drag 207,240:207,110
account out/editor-linux.png "the stereo LV2 editor on Linux (tests/x11host), the same settings and drag"
account "$log" "what each step printed"
