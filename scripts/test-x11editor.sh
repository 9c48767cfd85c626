#!/usr/bin/env bash
# The Linux editors under a real X server, driven by our own host
# (tests/x11host), on an Xvfb display of this script's own:
#   1. the host proves itself on the probe plug-in (an editor-only LV2 UI and
#      VST 2), so that a failure below is the editor's, not the host's;
#   2. the LV2 UI and the VST 2 editor of both builds under XTest input, each
#      value and gesture against the table the Windows tests use;
#   3. 200 opens and closes of each: no growth in the X server (XRes) or heap;
#   4. the same picture: the Linux editor's screenshot equals the Windows one
#      (flickhost under Wine) outside the two displays, at the defaults and
#      after a drag, and the displays hold Xft's own drawing of the literal
#      texts in Liberation Sans;
#   5. the input and leak checks again, built with ASan and UBSan.
#   FW_NATIVE_BUILD  the native build tree (default build/native)
#   FW_X11_SANITIZE  0 skips step 5 (default 1)
set -eu
cd "$(dirname "$0")/.."
root=$PWD
native=$(cd "${FW_NATIVE_BUILD:-build/native}" && pwd)
bin=$native/tests/x11host
work=$root/build/x11editor
lv2=$root/dist/linux/lv2
vst=$root/dist/linux/vst
base=http://www.grimbolt.example/plugins/flickwise
status=0
fail() {
  echo "FAIL $*"
  status=1
}

for f in "$bin/x11editorinputtest" "$bin/x11editorleaktest" "$bin/x11host" "$root/dist/win32/flickhost.exe" \
         "$root/dist/win32/flickwise_stereo.dll"; do
  [ -f "$f" ] || { echo "test-x11editor: $f is missing; run make build"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"

# The native host's display is its own: XRes counts every client of the
# server, so nothing else may connect to it while the leak checks run.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r n <"$fifo" || true
rm -f "$fifo"
[ -n "$n" ] || { echo "test-x11editor: Xvfb did not start"; exit 1; }
native_display=:$n
stop_xvfb() { kill "$xvfb" 2>/dev/null || true; }
trap stop_xvfb EXIT
export DISPLAY=$native_display

# gtest NAME BINARY [ENV...]: one line per test, the failures in full.
gtest() {
  local name=$1 binary=$2 rc=0
  shift 2
  env "$@" "$binary" --gtest_color=no >"$work/$name.log" 2>&1 || rc=$?
  grep -E '^\[ +(OK|FAILED|SKIPPED) +\] [A-Z]' "$work/$name.log" | sed -E 's/ \([0-9]+ ms\)$//' | sort -u |
    sed "s/^/$name /"
  grep -E '^[a-z0-9_]+: X clients' "$work/$name.log" | sed "s/^/$name /" || true
  if [ $rc -ne 0 ] || ! grep -q '^\[  PASSED  \]' "$work/$name.log"; then
    fail "$name (exit $rc):"
    grep -B2 -A12 -E 'Failure|error|ERROR' "$work/$name.log" | head -60 | sed 's/^/       /'
  fi
}

gtest probe-input "$bin/x11editorinputtest" FW_X11_EDITORS=probe
gtest probe-leaks "$bin/x11editorleaktest" FW_X11_EDITORS=probe
gtest input "$bin/x11editorinputtest"
gtest leaks "$bin/x11editorleaktest"

# shellcheck source=wine-env.sh
. scripts/wine-env.sh
fw_wine_up "$root/build/wineprefix-x11editor" "$root/build/win32/tools/keepalive/keepalive.exe"
fw_at_exit stop_xvfb
wine_display=$DISPLAY

# The same picture. flickhost and x11host each open the editor with the same
# values and the same drag, and each saves what its window shows.
shots() { # NAME LEAP_TEXT POLARIZE_TEXT [--drag X0,Y0:X1,Y1]
  local name=$1 leap=$2 polarize=$3 subject
  shift 3
  if ! DISPLAY=$wine_display wine dist/win32/flickhost.exe editor dist/win32/flickwise_stereo.dll --screenshot "$work/$name-windows.png" \
         "$@" </dev/null >"$work/$name-windows.log" 2>&1; then
    fail "picture $name: flickhost editor failed: $(tr -d '\r' <"$work/$name-windows.log" | tail -3)"
    return 0
  fi
  for subject in "lv2 $lv2/flickwise_stereo.lv2 $base/stereo" "vst2 $vst/flickwise_stereo.so"; do
    local kind=${subject%% *}
    # shellcheck disable=SC2086
    if ! DISPLAY=$native_display "$bin/x11host" shot $subject --screenshot "$work/$name-$kind.png" "$@" \
           >"$work/$name-$kind.log" 2>&1; then
      fail "picture $name $kind: x11host failed: $(tail -3 "$work/$name-$kind.log")"
      continue
    fi
    if DISPLAY=$native_display "$bin/x11host" compare "$work/$name-$kind.png" "$work/$name-windows.png" editor/art/background.bmp \
         "$leap" "$polarize" >"$work/$name-$kind.compare" 2>&1; then
      echo "ok   picture $name $kind: the Windows pixels outside the displays, \"$leap\" and \"$polarize\" in them"
    else
      fail "picture $name $kind:"
      sed 's/^/       /' "$work/$name-$kind.compare"
    fi
  done
}
shots defaults "1 sample" "500 %"
shots drag "58 samples" "500 %" --drag 89,250:89,110

export DISPLAY=$native_display
if [ "${FW_X11_SANITIZE:-1}" != 0 ]; then
  asan=$root/build/x11-asan
  cmake -S . -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFW_SANITIZE=ON >/dev/null
  if cmake --build "$asan" -j"$(nproc)" --target x11editorinputtest x11editorleaktest \
       >"$work/asan-build.log" 2>&1; then
    # The UIs of the instrumented tree's bundles, and the plain tree's VST 2.
    sanitize=(ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
              LSAN_OPTIONS=suppressions=$root/tests/x11host/lsan.supp:print_suppressions=0
              FW_X11_LV2_DIR="$asan/dist/linux/lv2")
    gtest asan-probe "$asan/tests/x11host/x11editorinputtest" "${sanitize[@]}" FW_X11_EDITORS=probe
    gtest asan-input "$asan/tests/x11host/x11editorinputtest" "${sanitize[@]}"
    gtest asan-leaks "$asan/tests/x11host/x11editorleaktest" "${sanitize[@]}"
  else
    fail "the ASan/UBSan build failed:"
    tail -20 "$work/asan-build.log" | sed 's/^/       /'
  fi
fi

if [ $status -eq 0 ]; then echo "X11 editor test passed"; else echo "X11 editor test FAILED"; fi
exit $status
