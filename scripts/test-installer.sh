#!/usr/bin/env bash
# Part of `make test`: the NSIS installer, made from the DLLs in dist/, under
# Wine in a fresh 64-bit prefix. Silent installs must put exactly the expected
# files in place and register the uninstaller; the silent uninstall must take
# away all of them and nothing else (a user's file in the same folder stays);
# an install over an older one must leave only the new one behind.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
version=$(cat VERSION)
work=$root/build/installer-test
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Flickwise'
status=0

fail() {
  echo "FAIL $*"
  status=1
}

rm -rf "$work"
mkdir -p "$work/old/win32" "$work/old/win64"
# The packages: this version's, and a 1.0.0 whose "DLLs" are marked texts, so
# that an upgrade that kept an old file shows.
FW_RELEASE_DIR=$work/release SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-0} scripts/release.sh >"$work/release.log"
setup=$work/release/flickwise-$version-setup.exe
for bits in 32 64; do
  for variant in stereo mono; do
    echo "flickwise 1.0.0 win$bits $variant" >"$work/old/win$bits/flickwise_$variant.dll"
  done
done
sed "s/@VERSION@/1.0.0/g" packaging/README.txt >"$work/old/README.txt"
cp LICENSE docs/editor.png docs/waveforms.png "$work/old/"
makensis -V2 -DVERSION=1.0.0 -DDIST="$work/old" -DDOCS="$work/old" -DOUTFILE="$work/old-setup.exe" \
  packaging/windows/flickwise.nsi

# A prefix of our own with no persistent wineserver: `wineserver -w` then
# returns once every process has ended, which is how the test learns that the
# uninstaller (which reruns itself from a temporary copy) has finished.
export WINEPREFIX=$work/wineprefix WINEARCH=win64
# shellcheck source=wine-env.sh
. scripts/wine-env.sh
fw_start_xvfb
trap fw_wine_down EXIT INT TERM
mkdir -p "$WINEPREFIX"
c=$WINEPREFIX/drive_c
settle() { timeout 120 wineserver -w || fail "Wine processes still running after 120 s"; }
wine wineboot -i </dev/null >"$work/wineboot.log" 2>&1
settle
run() { # WINDOWS-PROGRAM ARGS...
  wine "$@" </dev/null >>"$work/wine.log" 2>&1 || fail "exit status $? from $*"
  settle
}
uninstall() { run 'C:\Program Files\Flickwise\uninstall.exe' /S; }

# Everything on drive C but Windows itself and the user profiles (temporary files).
snapshot() {
  (cd "$c" && find . -path ./windows -prune -o -path ./users -prune -o -print) | sed 's|^\./||' | LC_ALL=C sort
}
# check_changes NAME BEFORE EXPECTED-ADDED: nothing of BEFORE went, exactly EXPECTED came.
check_changes() {
  local name=$1 now
  now=$(snapshot)
  local removed added
  removed=$(LC_ALL=C comm -23 <(echo "$2") <(echo "$now"))
  added=$(LC_ALL=C comm -13 <(echo "$2") <(echo "$now"))
  [ -z "$removed" ] || fail "$name removed what it did not put there:"$'\n'"$removed"
  if [ "$added" = "$3" ]; then
    echo "ok   $name: $(echo "$added" | grep -c . || true) files and folders as expected"
  else
    fail "$name: expected"$'\n'"$3"$'\n'"but found"$'\n'"$added"
  fi
}
# reg_value NAME [VIEW]: the text of one value of the uninstall entry, "" when
# missing. The view is the system's own unless given (64 on 64-bit Windows).
view=64
reg_value() {
  wine reg query "${3:-$key}" /v "$1" "/reg:${2:-$view}" </dev/null 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
check_entry() { # NAME VERSION
  local v
  v=$(reg_value DisplayVersion)
  [ "$v" = "$2" ] || fail "$1: DisplayVersion is '$v', not '$2'"
  v=$(reg_value DisplayName)
  [ "$v" = "Flickwise $2" ] || fail "$1: DisplayName is '$v'"
  v=$(reg_value Publisher)
  [ "$v" = "Grimbolt" ] || fail "$1: Publisher is '$v'"
  v=$(reg_value QuietUninstallString)
  [ "$v" = '"C:\Program Files\Flickwise\uninstall.exe" /S' ] || fail "$1: QuietUninstallString is '$v'"
  if [ $view = 64 ]; then
    [ -z "$(reg_value DisplayVersion 32)" ] || fail "$1: a second entry in the 32-bit registry view"
  fi
}
check_no_entry() {
  [ -z "$(reg_value DisplayVersion)" ] || fail "$1: the uninstall entry is still there"
}
# same_files NAME FOLDER BITS: the DLLs there are the ones in dist/winBITS.
same_files() {
  local variant
  for variant in stereo mono; do
    cmp -s "$c/$2/flickwise_$variant.dll" "dist/win$3/flickwise_$variant.dll" ||
      fail "$1: $2/flickwise_$variant.dll is not dist/win$3's"
  done
}

uninstaller='Program Files/Flickwise
Program Files/Flickwise/LICENSE
Program Files/Flickwise/README.txt
Program Files/Flickwise/editor.png
Program Files/Flickwise/uninstall.exe
Program Files/Flickwise/waveforms.png'
in_program_files='Program Files/VSTPlugins
Program Files/VSTPlugins/flickwise_mono.dll
Program Files/VSTPlugins/flickwise_stereo.dll'
in_program_files_x86='Program Files (x86)/VSTPlugins
Program Files (x86)/VSTPlugins/flickwise_mono.dll
Program Files (x86)/VSTPlugins/flickwise_stereo.dll'
sorted() { printf '%s\n' "$@" | LC_ALL=C sort; }

base=$(snapshot)
[ -n "$base" ] || fail "the prefix has no drive C"
# The query of the 32-bit view must be able to see something there at all.
probe='HKLM\Software\FlickwiseTestProbe'
run reg add "$probe" /v DisplayVersion /d probe /reg:32 /f
[ "$(reg_value DisplayVersion 32 "$probe")" = probe ] || fail "the 32-bit registry view cannot be read"
run reg delete "$probe" /f /reg:32

# A default silent install: both bitnesses into their default folders.
run "$setup" /S
check_changes "install" "$base" "$(sorted "$uninstaller" "$in_program_files" "$in_program_files_x86")"
same_files "install" "Program Files/VSTPlugins" 64
same_files "install" "Program Files (x86)/VSTPlugins" 32
cmp -s "$c/Program Files/Flickwise/LICENSE" LICENSE || fail "install: LICENSE differs"
check_entry "install" "$version"

# The user keeps a plug-in of their own in the 64-bit folder.
echo "a user's plug-in" >"$c/Program Files/VSTPlugins/other.dll"
uninstall
check_changes "uninstall beside a user's file" "$base" 'Program Files/VSTPlugins
Program Files/VSTPlugins/other.dll'
check_no_entry "uninstall"
rm -rf "$c/Program Files/VSTPlugins"

# A VST folder that was there before (empty) is the user's: uninstall keeps it.
mkdir "$c/Program Files (x86)/VSTPlugins"
before=$(snapshot)
run "$setup" /S /NO64
check_changes "install of the 32-bit plug-ins only" "$before" \
  "$(sorted "$uninstaller" "Program Files (x86)/VSTPlugins/flickwise_mono.dll" \
    "Program Files (x86)/VSTPlugins/flickwise_stereo.dll")"
uninstall
check_changes "uninstall from a folder that was there before" "$before" ""
rmdir "$c/Program Files (x86)/VSTPlugins"

# An upgrade: 1.0.0 had its 64-bit plug-ins in a folder of the user's choice
# and its 32-bit ones in the default folder. A plain upgrade keeps both folders.
old64='OldVST64
OldVST64/flickwise_mono.dll
OldVST64/flickwise_stereo.dll'
run "$work/old-setup.exe" /S '/VST64=C:\OldVST64'
check_changes "install of 1.0.0" "$base" "$(sorted "$uninstaller" "$in_program_files_x86" "$old64")"
check_entry "install of 1.0.0" 1.0.0
run "$setup" /S
check_changes "upgrade to $version" "$base" "$(sorted "$uninstaller" "$in_program_files_x86" "$old64")"
same_files "upgrade" OldVST64 64
same_files "upgrade" "Program Files (x86)/VSTPlugins" 32
grep -q "Flickwise $version" "$c/Program Files/Flickwise/README.txt" || fail "upgrade: README.txt is not $version's"
check_entry "upgrade" "$version"
# Installed again with another 64-bit folder and no 32-bit plug-ins, nothing
# of the earlier choice stays.
run "$setup" /S /NO32 '/VST64=C:\NewVST64'
check_changes "reinstall elsewhere" "$base" "$(sorted "$uninstaller" NewVST64 NewVST64/flickwise_mono.dll \
  NewVST64/flickwise_stereo.dll)"
same_files "reinstall elsewhere" NewVST64 64
check_entry "reinstall elsewhere" "$version"
uninstall
check_changes "uninstall after the upgrade" "$base" ""
check_no_entry "uninstall after the upgrade"

# 32-bit Windows: only the 32-bit plug-ins can be chosen, and they go to the
# one Program Files folder.
wineserver -k
export WINEPREFIX=$work/wineprefix32 WINEARCH=win32
c=$WINEPREFIX/drive_c
view=32
mkdir -p "$WINEPREFIX"
wine wineboot -i </dev/null >>"$work/wineboot.log" 2>&1
settle
base=$(snapshot)
run "$setup" /S
check_changes "install on 32-bit Windows" "$base" "$(sorted "$uninstaller" "$in_program_files")"
same_files "install on 32-bit Windows" "Program Files/VSTPlugins" 32
check_entry "install on 32-bit Windows" "$version"
uninstall
check_changes "uninstall on 32-bit Windows" "$base" ""
check_no_entry "uninstall on 32-bit Windows"

# The fresh prefixes take about 2 GB; a failure keeps them to look into.
if [ $status -eq 0 ]; then
  wineserver -k
  rm -rf "$work/wineprefix" "$work/wineprefix32"
fi
if [ $status -eq 0 ]; then echo "installer test passed"; else echo "installer test FAILED (Wine output in $work/wine.log)"; fi
exit $status
