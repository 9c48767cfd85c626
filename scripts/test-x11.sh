#!/usr/bin/env bash
# Part of `make test`: the editor on X11, under an Xvfb display of its own. The
# toolkit's primitives with pixels read back, the LV2 UI and the Linux VST 2
# editor driven by real XTest input (tests/x11), then the same toolkit and LV2
# UI tests built with ASan and UBSan in build/x11-asan. Last, the shared
# objects' needs: no X library among them, so a machine without X loads them.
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

cmake --build build/native --target x11_toolkit_test x11_editor_test >/dev/null
run build/native/tests/x11/x11_toolkit_test
run build/native/tests/x11/x11_editor_test

if [ -z "${FW_X11_NO_ASAN:-}" ]; then
  asan=build/x11-asan
  [ -f $asan/CMakeCache.txt ] || cmake -S . -B $asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFW_SANITIZE=ON >/dev/null
  cmake --build $asan -j"$(nproc)" --target x11_toolkit_test x11_editor_test >/dev/null
  # The UI library is loaded into a sanitized host, whose runtime it uses.
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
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

if [ $failed -ne 0 ]; then
  echo "test-x11: $failed failed"
  exit 1
fi
echo "test-x11: passed"
