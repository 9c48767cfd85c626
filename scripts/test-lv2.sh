#!/usr/bin/env bash
# Proves both LV2 bundles with lilv's own tools, the code that many Linux hosts
# load plug-ins with, and with LV2's own validator. lv2ls
# must list both plug-ins, lv2_validate must find no error, and lv2info must
# read every port, range, default, property, group and the preset as meant,
# with no word from lilv on stderr. lv2apply then renders a test file through
# each bundle with several settings, out-of-range ones and the bypass switch
# among them, and every sample must equal the reference model run on that file
# with the values as the description means them (held to their ranges, the
# switches on above 0), or the input itself when switched off. Last, the
# 32-bit DLLs render the same file under Wine (flickhost) with those values,
# and must match the LV2 renders to the bit.
# Only our bundles and the system's specifications are on LV2_PATH.
#   FW_NATIVE_BUILD, FW_WIN32_BUILD  build trees to take the helpers from
#                                    (default build/native and build/win32)
set -eu
cd "$(dirname "$0")/.."
root=$PWD
native=$(cd "${FW_NATIVE_BUILD:-build/native}" && pwd)
win32=$(cd "${FW_WIN32_BUILD:-build/win32}" && pwd)
host=$root/dist/win32/flickhost.exe
check=$native/tests/lv2/lv2_check
dist=$root/dist/linux/lv2
work=$root/build/lv2
base=http://www.grimbolt.example/plugins/flickwise
status=0

fail() {
  echo "FAIL $*"
  status=1
}

for f in "$check" "$dist/flickwise_stereo.lv2/flickwise.so" "$dist/flickwise_mono.lv2/flickwise.so" "$host" \
         "$root/dist/win32/flickwise_stereo.dll" "$root/dist/win32/flickwise_mono.dll"; do
  [ -f "$f" ] || { echo "test-lv2: $f is missing; run make build"; exit 1; }
done
for tool in lv2ls lv2info lv2apply lv2_validate sord_validate wine Xvfb; do
  command -v $tool >/dev/null || { echo "test-lv2: $tool is missing; make deps installs it"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
export LV2_PATH=$dist:/usr/lib/lv2
export LC_ALL=C

# quiet NAME COMMAND...: runs COMMAND with its output in $work/NAME.out, and
# fails NAME if it exits non-zero or writes anything on stderr.
quiet() {
  local name=$1
  shift
  if ! "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null; then
    fail "$name: $* failed:"
    sed 's/^/       /' "$work/$name.err"
    return 1
  fi
  if [ -s "$work/$name.err" ]; then
    fail "$name: lilv warned:"
    sed 's/^/       /' "$work/$name.err"
  fi
}

quiet lv2ls lv2ls || true
for variant in stereo mono; do
  grep -qx "$base/$variant" "$work/lv2ls.out" || fail "lv2ls does not list $base/$variant"
done
[ "$(grep -c "^$base/" "$work/lv2ls.out")" -eq 2 ] || fail "lv2ls lists other plug-ins under $base"
echo "lv2ls lists both plug-ins"

# The validator checks every statement against the LV2 schemas; it names the
# number of errors on its last line, and skips one of LV2's own files for
# every bundle.
for variant in stereo mono; do
  lv2_validate "$dist/flickwise_$variant.lv2"/*.ttl >"$work/validate-$variant.out" 2>&1 || true
  if grep -q '^Found 0 errors among' "$work/validate-$variant.out" &&
     ! grep -v -E '^(Found 0 errors among|Skipping file /usr/lib/lv2/core\.lv2/lv2core\.doap\.ttl$)' \
       "$work/validate-$variant.out" | grep -q .; then
    echo "ok   lv2_validate $variant: $(tail -1 "$work/validate-$variant.out")"
  else
    fail "lv2_validate $variant:"
    sed 's/^/       /' "$work/validate-$variant.out"
  fi
done

# lv2info's report as sorted "section key: value" lines, one per value, so that
# the order of scale points and types does not matter.
summary() {
  awk '
    /^\tPort [0-9]+:/ { section = "port " $2; sub(/:$/, "", section); next }
    /^\t[A-Z][A-Za-z ]*:/ || /^\t\t[A-Z][A-Za-z ]*:/ {
      line = $0; sub(/^\t+/, "", line)
      key = line; sub(/:.*/, "", key)
      value = line; sub(/^[^:]*: */, "", value)
      if (section == "") section = "plugin"
      if (value != "") print section " " key ": " value
      next
    }
    /^\t+[ \t]*[^ \t]/ && key != "" {
      value = $0; sub(/^[ \t]+/, "", value)
      print section " " key ": " value
    }' "$1" | sort
}

# points PORT POINT...: the port's scale points as lv2info prints them.
points() {
  local port=$1 point
  shift
  for point in "$@"; do echo "port $port Scale Points: $point"; done
}

# expected VARIANT: what lv2info must say about it, in summary's form.
expected() {
  local variant=$1 lv2=http://lv2plug.in/ns/lv2core# control side kind n=3 ch
  local name="Flickwise (stereo)" channels="1 2"
  if [ "$variant" = mono ]; then name="Flickwise (mono)" channels="1"; fi
  cat <<EOF2
plugin Name: $name
plugin Class: Distortion Plugin
plugin Author: Grimbolt
plugin Author Homepage: http://www.grimbolt.example/
plugin Has latency: no
plugin Bundle: file://$dist/flickwise_$variant.lv2/
plugin Binary: file://$dist/flickwise_$variant.lv2/flickwise.so
plugin Data URIs: file://$dist/flickwise_$variant.lv2/manifest.ttl
plugin Data URIs: file://$dist/flickwise_$variant.lv2/flickwise.ttl
plugin Optional Features: ${lv2}hardRTCapable
plugin Presets: vevuzu
plugin UIs: http://www.grimbolt.example/plugins/flickwise/$variant#ui
plugin UIs: Class:  http://lv2plug.in/ns/extensions/ui#X11UI
plugin UIs: Binary: file://$dist/flickwise_$variant.lv2/flickwise_ui.so
plugin UIs: Bundle: file://$dist/flickwise_$variant.lv2/
EOF2
  for control in "0 leap 0.000000" "1 polarize 0.500000" "2 implode 0.000000"; do
    # shellcheck disable=SC2086
    set -- $control
    printf 'port %s Type: %sControlPort\nport %s Type: %sInputPort\n' "$1" "$lv2" "$1" "$lv2"
    printf 'port %s Symbol: %s\nport %s Name: %s\n' "$1" "$2" "$1" "$2"
    printf 'port %s Minimum: 0.000000\nport %s Maximum: 1.000000\nport %s Default: %s\n' "$1" "$1" "$1" "$3"
  done
  points 0 '0.0 = "1 sample"' '0.5 = "29 samples"' '1.0 = "81 samples"'
  points 1 '0.0 = "gain +1"' '0.25 = "gain +0.5"' '0.5 = "silent"' '0.75 = "gain -0.5"' '1.0 = "gain -1"'
  points 2 '0.0 = "no"' '1.0 = "yes"'
  echo "port 2 Properties: ${lv2}toggled"
  # Channel: name and designation, by build.
  local roles=("Left left" "Right right") role
  [ "$variant" = mono ] && roles=(" center")
  for side in in out; do
    kind=Input
    [ $side = out ] && kind=Output
    for ch in $channels; do
      role=${roles[$((ch - 1))]}
      printf 'port %s Type: %sAudioPort\nport %s Type: %s%sPort\n' $n "$lv2" $n "$lv2" $kind
      printf 'port %s Symbol: %s_%s\n' $n $side "$ch"
      printf 'port %s Name: %s\n' $n "$(echo "${role% *} ${kind%put}" | sed 's/^ //')"
      printf 'port %s Group: %s#%s\n' $n "$base/$variant" $side
      printf 'port %s Designation: http://lv2plug.in/ns/ext/port-groups#%s\n' $n "${role#* }"
      n=$((n + 1))
    done
  done
  printf 'port %s Type: %sControlPort\nport %s Type: %sInputPort\n' $n "$lv2" $n "$lv2"
  printf 'port %s Symbol: enabled\nport %s Name: Enabled\nport %s Designation: %senabled\n' $n $n $n "$lv2"
  printf 'port %s Minimum: 0.000000\nport %s Maximum: 1.000000\nport %s Default: 1.000000\n' $n $n $n
  printf 'port %s Properties: %stoggled\nport %s Properties: %sinteger\n' $n "$lv2" $n "$lv2"
}

for variant in stereo mono; do
  quiet "lv2info-$variant" lv2info "$base/$variant" || continue
  summary "$work/lv2info-$variant.out" >"$work/lv2info-$variant.got"
  expected "$variant" | sort >"$work/lv2info-$variant.want"
  if diff -u "$work/lv2info-$variant.want" "$work/lv2info-$variant.got" >"$work/lv2info-$variant.diff"; then
    echo "ok   lv2info $variant: $(wc -l <"$work/lv2info-$variant.got") facts as meant"
  else
    fail "lv2info $variant differs from what is meant (- meant, + read):"
    sed 's/^/       /' "$work/lv2info-$variant.diff"
  fi
done

# Settings per render: name, then the controls set with -c; the others keep
# the defaults that lv2apply reads from the description. Some lie just by the
# values where the leap length steps; the last ones lie outside the declared
# ranges, where the bundle holds them to the range, try the switches as LV2
# reads them (on above 0), and switch the effect off.
cases=(
  "defaults"
  "leap-2 leap=0.06 polarize=1"
  "leap-81 leap=1 polarize=0.8 implode=0"
  "gain-half leap=0.3 polarize=0.25"
  "fold leap=0.1 polarize=1 implode=1"
  "fold-0.7 leap=0.5 polarize=0.35 implode=0.7"
  "gain-plus-one-fold leap=0.75 polarize=0 implode=1"
  "leap-80 leap=0.99999994 polarize=0.70000001"
  "leap-11-exactly leap=0.25 polarize=1 implode=0.50000006"
  "leap-edge-47 leap=0.69147831 polarize=0.1 implode=1"
  "leap-edge-36 leap=0.58723015 polarize=0.6"
  "leap-5-polarize-3 leap=5 polarize=3"
  "polarize-minus-3-fold leap=0.5 polarize=-3 implode=1"
  "polarize-1e38 leap=0.2 polarize=1e38"
  "leap-nan leap=nan polarize=1"
  "fold-0.5-is-on leap=0.2 polarize=0.9 implode=0.5"
  "fold-0.3-is-on leap=0.3 polarize=0.7 implode=0.3"
  "fold-minus-1-is-off leap=0.3 polarize=0.7 implode=-1"
  "enabled-0.2-is-on leap=0.1 polarize=1 enabled=0.2"
  "switched-off leap=0.5 polarize=1 implode=1 enabled=0"
  "switched-off-below-0 leap=0.1 polarize=0.2 enabled=-1"
)

# each_case FUNCTION: FUNCTION VARIANT NAME [NAME=V]... for every case in both builds.
each_case() {
  local function=$1 variant entry name
  for variant in stereo mono; do
    for entry in "${cases[@]}"; do
      # shellcheck disable=SC2086
      set -- $entry
      name=$variant-$1
      shift
      "$function" "$variant" "$name" "$@"
    done
  done
}

# Renders the signal through the bundle into $work/NAME.wav and checks it.
# shellcheck disable=SC2317 # called through each_case
lv2apply_case() {
  local variant=$1 name=$2 arg controls=()
  shift 2
  for arg in "$@"; do controls+=(-c "${arg%%=*}" "${arg#*=}"); done
  quiet "$name" lv2apply -i "$work/signal-$variant.wav" -o "$work/$name.wav" "${controls[@]}" "$base/$variant" ||
    return 0
  if "$check" render "$variant" "$work/signal-$variant.wav" "$work/$name.wav" "$@" >"$work/$name.check"; then
    echo "ok   lv2apply $name"
  else
    fail "lv2apply $name"
  fi
  sed 's/^/       /' "$work/$name.check"
}

# Renders the signal through the DLL and compares with the bundle's render.
# shellcheck disable=SC2317 # called through each_case
dll_case() {
  local variant=$1 name=$2 arg index params=()
  shift 2
  [ -f "$work/$name.wav" ] || return 0
  # The DLL has no switch of its own, and is given the values the bundle meant.
  case " $* " in *" enabled="*) return 0 ;; esac
  # shellcheck disable=SC2046 # one NAME=V a line
  set -- $("$check" meant "$@")
  for arg in "$@"; do
    case ${arg%%=*} in leap) index=0 ;; polarize) index=1 ;; implode) index=2 ;; esac
    params+=(--param "$index=${arg#*=}")
  done
  if ! fw_host_run "test-lv2: dll $name" "$work/$name-dll.log" fw_wine_run "$host" render \
         "dist/win32/flickwise_$variant.dll" "$work/signal-$variant.wav" "$work/$name-dll.wav" "${params[@]}"; then
    fail "dll $name: flickhost render failed: $(cat "$work/$name-dll.log")"
    return 0
  fi
  if "$check" same "$work/signal-$variant.wav" "$work/$name.wav" "$work/$name-dll.wav" >"$work/$name-dll.check"; then
    echo "ok   LV2 = DLL $name"
  else
    fail "LV2 and DLL differ: $name"
    sed 's/^/       /' "$work/$name-dll.check"
  fi
}

"$check" signal "$work/signal-stereo.wav" "$work/signal-mono.wav"
each_case lv2apply_case

# shellcheck source=wine-env.sh
. scripts/wine-env.sh
# shellcheck source=host-retry.sh
. scripts/host-retry.sh
fw_wine_up "$root/build/wineprefix-lv2" "$win32/tools/keepalive/keepalive.exe"
each_case dll_case
if [ $status -eq 0 ]; then echo "LV2 test passed"; else echo "LV2 test FAILED"; fi
exit $status
