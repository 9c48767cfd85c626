#!/usr/bin/env bash
# The Linux plug-ins where users and packagers put them:
#   - lv2ls on dist/linux/lv2 lists both bundles and says nothing on stderr;
#   - the plug-ins build alone (FW_BUILD_TESTS=OFF: no GoogleTest, no test
#     tree) in a tree of their own, and `cmake --install` with DESTDIR puts the
#     bundles, and nothing else, in PREFIX/lib/lv2 and the .so files in
#     PREFIX/lib/vst, where lilv finds them without a word on stderr;
#   - the release archive, unpacked and installed into a fresh home with the
#     commands of its README.txt, word for word, and dist/linux installed with
#     those of README.md's Linux section, leave both bundles in ~/.lv2 (lv2ls
#     and lv2info silent on stderr) and both .so files in ~/.vst, which
#     Ardour's own scanner takes.
#   FW_INSTALL_JOBS  build jobs for the plug-ins alone (default: nproc)
set -eu
cd "$(dirname "$0")/.."
root=$PWD
dist=$root/dist/linux
work=$root/build/linux-install
base=http://www.grimbolt.example/plugins/flickwise
scanner=/usr/lib/ardour7/ardour-vst-scanner
version=$(cat VERSION)
status=0

fail() {
  echo "FAIL $*"
  status=1
}

for f in "$dist/lv2/flickwise_stereo.lv2/flickwise.so" "$dist/vst/flickwise_stereo.so"; do
  [ -f "$f" ] || { echo "test-linux-install: $f is missing; run make build"; exit 1; }
done
for tool in lv2ls lv2info cmake "$scanner"; do
  command -v "$tool" >/dev/null || { echo "test-linux-install: $tool is missing; make deps installs it"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
export LC_ALL=C

# lilv_quiet NAME LV2_PATH: lv2ls there lists exactly our two plug-ins, and
# lv2ls and lv2info on each say nothing on stderr.
lilv_quiet() {
  local name=$1 path=$2 variant before=$status
  status=0
  if ! LV2_PATH=$path lv2ls >"$work/$name-lv2ls.out" 2>"$work/$name-lv2ls.err"; then
    fail "$name: lv2ls failed"
  fi
  if [ -s "$work/$name-lv2ls.err" ]; then
    fail "$name: lv2ls wrote on stderr:"
    sed 's/^/       /' "$work/$name-lv2ls.err"
  fi
  if [ "$(sort "$work/$name-lv2ls.out" | xargs)" != "$base/mono $base/stereo" ]; then
    fail "$name: lv2ls lists [$(xargs <"$work/$name-lv2ls.out")]"
  fi
  for variant in stereo mono; do
    if ! LV2_PATH=$path lv2info "$base/$variant" >/dev/null 2>"$work/$name-lv2info-$variant.err" ||
       [ -s "$work/$name-lv2info-$variant.err" ]; then
      fail "$name: lv2info $variant failed or wrote on stderr: $(cat "$work/$name-lv2info-$variant.err")"
    fi
  done
  [ $status -ne 0 ] || echo "ok   $name: lv2ls lists both plug-ins in $path; lv2ls and lv2info silent on stderr"
  [ $before -eq 0 ] || status=$before
}

# files DIR: every file under DIR, relative, sorted.
files() { (cd "$1" && find . -type f | sed 's|^\./||' | sort); }

expected_files() { # LV2-FOLDER VST-FOLDER, relative
  local variant file
  for variant in mono stereo; do
    for file in flickwise.so flickwise.ttl flickwise_ui.so manifest.ttl presets.ttl; do
      echo "$1/flickwise_$variant.lv2/$file"
    done
  done
  for variant in mono stereo; do echo "$2/flickwise_$variant.so"; done
}

lilv_quiet dist "$dist/lv2"

# ---------------------------------------------------------------- alone, installed
start=$SECONDS
alone=$work/alone
if ! cmake -S . -B "$alone/build" -DCMAKE_BUILD_TYPE=Release -DFW_BUILD_TESTS=OFF \
       -DFW_LINUX_DIST_DIR="$alone/dist" -DCMAKE_INSTALL_PREFIX=/usr/local >"$work/alone-configure.log" 2>&1; then
  fail "configuring the plug-ins alone failed, see $work/alone-configure.log"
elif ! cmake --build "$alone/build" -j"${FW_INSTALL_JOBS:-$(nproc)}" >"$work/alone-build.log" 2>&1; then
  fail "building the plug-ins alone failed, see $work/alone-build.log"
elif grep -qi 'gtest\|googletest' "$alone/build/CMakeCache.txt" || [ -e "$alone/build/tests" ]; then
  fail "the plug-ins alone still configured GoogleTest or the tests"
elif ! DESTDIR="$alone/destdir" cmake --install "$alone/build" >"$work/alone-install.log" 2>&1; then
  fail "cmake --install failed, see $work/alone-install.log"
else
  echo "ok   the plug-ins alone: configured without tests, built and installed in $((SECONDS - start)) s"
  if [ "$(files "$alone/destdir")" = "$(expected_files usr/local/lib/lv2 usr/local/lib/vst)" ]; then
    echo "ok   DESTDIR holds the two bundles in usr/local/lib/lv2 and the two .so files in usr/local/lib/vst, nothing else"
  else
    fail "DESTDIR holds:"$'\n'"$(files "$alone/destdir")"
  fi
  lilv_quiet destdir "$alone/destdir/usr/local/lib/lv2"
fi

# ---------------------------------------------------------------- as the READMEs say
# readme_commands FILE: the shell lines of the installation steps, the
# indented lines between "mkdir -p" and the first blank line after it.
readme_commands() {
  awk '/^ +mkdir -p / { on = 1 } on && /^ *$/ { exit } on { sub(/^ +/, ""); print }' "$1"
}

# install_as_told NAME FOLDER README: runs the README's commands in FOLDER
# with a fresh home, then looks at what they left there.
install_as_told() {
  local name=$1 folder=$2 readme=$3 home=$work/$1-home variant
  mkdir -p "$home"
  readme_commands "$readme" >"$work/$name-commands.sh"
  if ! grep -q '^mkdir -p ' "$work/$name-commands.sh"; then
    fail "$name: $readme has no installation commands that start with mkdir -p"
    return
  fi
  if ! (cd "$folder" && HOME=$home bash -eu "$work/$name-commands.sh") >"$work/$name-install.log" 2>&1; then
    fail "$name: the commands of $readme failed:"
    sed 's/^/       /' "$work/$name-install.log"
    return
  fi
  echo "ok   $name: $(wc -l <"$work/$name-commands.sh") commands of $(basename "$readme") ran in a fresh home"
  if [ "$(files "$home")" != "$(expected_files .lv2 .vst)" ]; then
    fail "$name: the home holds:"$'\n'"$(files "$home")"
  fi
  lilv_quiet "$name" "$home/.lv2"
  for variant in stereo mono; do
    if HOME=$home LD_LIBRARY_PATH=/usr/lib/ardour7 timeout -k 5 60 "$scanner" -v "$home/.vst/flickwise_$variant.so" \
         >"$work/$name-scan-$variant.log" 2>&1 </dev/null &&
       grep -q 'Found Plugin' "$work/$name-scan-$variant.log"; then
      echo "ok   $name: Ardour's scanner takes ~/.vst/flickwise_$variant.so"
    else
      fail "$name: Ardour's scanner rejected ~/.vst/flickwise_$variant.so, see $work/$name-scan-$variant.log"
    fi
  done
}

# The archive as `make release` packs it: its Linux part needs the Windows
# DLLs beside it, as a release does.
if [ -f dist/win32/flickwise_stereo.dll ] && [ -f dist/win64/flickwise_stereo.dll ]; then
  if FW_RELEASE_DIR=$work/release scripts/release.sh >"$work/release.log" 2>&1; then
    mkdir -p "$work/unpacked"
    tar -C "$work/unpacked" -xzf "$work/release/flickwise-$version-linux-x86_64.tar.gz"
    unpacked=$work/unpacked/flickwise-$version-linux-x86_64
    install_as_told archive "$unpacked" "$unpacked/README.txt"
  else
    fail "make release failed, see $work/release.log"
  fi
else
  fail "the Windows DLLs are missing, so no release archive can be packed; run make build"
fi
install_as_told source "$dist" README.md

if [ $status -eq 0 ]; then echo "Linux install test passed"; else echo "Linux install test FAILED"; fi
exit $status
