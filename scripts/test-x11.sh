#!/usr/bin/env bash
# Part of `make test`: the editor on X11, under an Xvfb display of its own. The
# toolkit's primitives with pixels read back, the LV2 UI and the Linux VST 2
# editor driven by real XTest input (tests/x11), then the same toolkit and LV2
# UI tests built with ASan and UBSan in build/x11-asan. Last, the shared
# objects' needs: no X library among them, so a machine without X loads them;
# and the Linux VST 2 tests (loading, the record, audio against the reference,
# an editor that does not open) with libX11 and libXft hidden in a mount
# namespace of their own.
#   FW_X11_NO_ASAN=1  skips the sanitizer build
set -eu
scripts=$(cd "$(dirname "$0")" && pwd)
cd "$scripts/.."
# shellcheck source=wine-env.sh
. "$scripts/wine-env.sh"
trap fw_wine_down EXIT
fw_start_xvfb

failed=0
run() {
  echo "== $*"
  if ! "$@"; then failed=$((failed + 1)); fi
}

cmake --build build/native --target x11_toolkit_test x11_editor_test lxvst_plugin_test >/dev/null
run build/native/tests/x11/x11_toolkit_test
run build/native/tests/x11/x11_editor_test

if [ -z "${FW_X11_NO_ASAN:-}" ]; then
  asan=build/x11-asan
  [ -f $asan/CMakeCache.txt ] || cmake -S . -B $asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFW_SANITIZE=ON >/dev/null
  cmake --build $asan -j"$(nproc)" --target x11_toolkit_test x11_editor_test >/dev/null
  # The UI library is loaded into a sanitized host, whose runtime it uses.
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/x11/lsan.supp
  run $asan/tests/x11/x11_toolkit_test
  run $asan/tests/x11/x11_editor_test
fi

echo "== the Linux libraries need no X library"
for so in dist/linux/vst/flickwise_*.so dist/linux/lv2/*.lv2/flickwise*.so; do
  if readelf -d "$so" | grep NEEDED | grep -Eiq 'libX|xft|fontconfig|freetype'; then
    echo "FAIL: $so needs an X library"
    failed=$((failed + 1))
  fi
done

echo "== the Linux VST 2 plug-ins with the X libraries hidden"
hide=""
for lib in libX11.so.6 libXft.so.2; do
  real=$(readlink -f "/usr/lib/x86_64-linux-gnu/$lib")
  hide="$hide mount --bind /dev/null $real &&"
done
unshare_args=-m
[ "$(id -u)" -eq 0 ] || unshare_args=-rm
# The first command proves the libraries are out of reach; the tests then run without them.
if ! unshare $unshare_args sh -c "$hide ! python3 -c 'import ctypes; ctypes.CDLL(\"libX11.so.6\")' 2>/dev/null &&
     env -u DISPLAY build/native/tests/lxvst/lxvst_plugin_test --gtest_brief=1"; then
  echo "FAIL: the plug-ins without X libraries (or no mount namespace to hide them in)"
  failed=$((failed + 1))
fi

if [ $failed -ne 0 ]; then
  echo "test-x11: $failed failed"
  exit 1
fi
echo "test-x11: passed"
