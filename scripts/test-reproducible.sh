#!/usr/bin/env bash
# Part of `make test`: the shipped binaries and the release packages must come
# out byte for byte the same from another folder at another time. The files of
# the checkout as they are now (tracked ones and new ones git does not ignore)
# are copied under build/, the shipped targets (the DLLs, flickhost.exe and the
# Linux plug-ins) are built there a second time,
# without ccache, under another umask and time zone, and compared with dist/;
# then both trees pack a release, which must match too.
#   FW_REPRO_JOBS  build jobs for the second build (default: nproc)
set -eu
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build/repro
src=$work/src
shipped="flickwise_stereo.dll flickwise_mono.dll flickhost.exe"
targets="flickwise_stereo flickwise_mono flickhost"
linux_targets="flickwise_lxvst_stereo flickwise_lxvst_mono flickwise_lv2_stereo flickwise_lv2_mono flickwise_lv2ui_stereo
  flickwise_lv2ui_mono"
status=0

fail() {
  echo "FAIL $*"
  status=1
}

for bits in 32 64; do
  for file in $shipped; do
    [ -f "dist/win$bits/$file" ] || { echo "test-reproducible: dist/win$bits/$file is missing (run make build)"; exit 1; }
  done
done
[ -d dist/linux ] || { echo "test-reproducible: dist/linux is missing (run make build)"; exit 1; }
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH

rm -rf "$work"
mkdir -p "$src"
# Deleted but still tracked files are simply not there to copy.
git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$src" -xf -

start=$SECONDS
(
  cd "$src"
  umask 077
  export TZ=Pacific/Kiritimati
  unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
  for preset in win32 win64 native; do
    wanted=$targets
    [ $preset = native ] && wanted=$linux_targets
    cmake --preset $preset >"$work/configure-$preset.log" 2>&1
    # shellcheck disable=SC2086
    cmake --build build/$preset -j"${FW_REPRO_JOBS:-$(nproc)}" --target $wanted \
      >"$work/build-$preset.log" 2>&1 || { echo "test-reproducible: the second $preset build failed, see $work/build-$preset.log"; exit 1; }
  done
)
echo "second build of the shipped binaries: $((SECONDS - start)) s"

for bits in 32 64; do
  for file in $shipped; do
    if cmp -s "dist/win$bits/$file" "$src/dist/win$bits/$file"; then
      echo "ok   win$bits/$file"
    else
      fail "win$bits/$file differs in $(cmp -l "dist/win$bits/$file" "$src/dist/win$bits/$file" 2>/dev/null | wc -l) bytes" \
        "(or in size); the second build is in $src/dist/win$bits"
    fi
  done
done

linux_files=$(cd dist/linux && find . -type f | LC_ALL=C sort)
[ "$linux_files" = "$(cd "$src/dist/linux" && find . -type f | LC_ALL=C sort)" ] ||
  fail "the two builds put different files into dist/linux"
for file in $linux_files; do
  if cmp -s "dist/linux/$file" "$src/dist/linux/$file"; then
    echo "ok   linux/${file#./}"
  else
    fail "linux/${file#./} differs; the second build is in $src/dist/linux"
  fi
done

FW_RELEASE_DIR=$work/release-here scripts/release.sh >"$work/release-here.log"
(cd "$src" && umask 077 && TZ=Pacific/Kiritimati FW_RELEASE_DIR=$work/release-copy scripts/release.sh >"$work/release-copy.log")
packages=$(cd "$work/release-here" && ls)
[ -n "$packages" ] || fail "the release wrote no packages"
for package in $packages; do
  if cmp -s "$work/release-here/$package" "$work/release-copy/$package"; then
    echo "ok   $package"
  else
    fail "$package differs between $work/release-here and $work/release-copy"
  fi
done
[ "$packages" = "$(cd "$work/release-copy" && ls)" ] || fail "the two releases hold different files"

# The copy is a clean checkout with its own build: what a new user's `make
# demo` prints there must be an account of what it did, with no line that
# says "error" (lilv's complaints about stray files among the bundles, say).
start=$SECONDS
# `make demo` builds first; the demo's own picture of the Linux editor comes
# from the X11 host in the native tree, which the shipped targets above are not.
cmake --build "$src/build/native" -j"${FW_REPRO_JOBS:-$(nproc)}" --target x11host >"$work/build-demo.log" 2>&1 ||
  fail "the demo's X11 host did not build in the copy, see $work/build-demo.log"
demo_rc=0
(cd "$src" && scripts/demo.sh) >"$work/demo.out" 2>&1 </dev/null || demo_rc=$?
if [ $demo_rc -ne 0 ]; then
  fail "make demo in the clean copy failed ($demo_rc):"$'\n'"$(cat "$work/demo.out")"
elif grep -qi error "$work/demo.out"; then
  fail "make demo in the clean copy printed:"$'\n'"$(grep -i error "$work/demo.out")"
else
  echo "ok   the demo in the clean copy: $(grep -c '^  out/' "$work/demo.out") files accounted for, no line with \"error\" ($((SECONDS - start)) s)"
fi
# Its Wine prefix is a gigabyte.
rm -rf "$src/build/wineprefix-demo"

if [ $status -eq 0 ]; then echo "reproducibility check passed"; else echo "reproducibility check FAILED"; fi
exit $status
