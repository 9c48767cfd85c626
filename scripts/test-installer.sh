#!/usr/bin/env bash
# Part of `make test`: the NSIS installer, made from the DLLs in dist/, under
# Wine in a fresh 64-bit prefix. Silent installs must put exactly the expected
# files in place and register the uninstaller; the silent uninstall must take
# away all of them and nothing else (a user's file in the same folder stays);
# an install over an older one must leave only the new one behind.
# A table of command lines, each against the same prefix (every case leaves
# it as it found it, which the next case checks): the exit code, the files
# that came, the uninstall entry in both registry views and what the
# uninstall leaves; a folder that cannot be used must stop setup with exit
# code 2 and nothing written. Then the pages, typed into with xdotool on the
# Xvfb display and read back with installer_probe.exe: no component ticked
# leaves Next disabled, and the button that starts the copy reads Install.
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

# Folders a case makes read-only: as root only the immutable flag keeps Wine
# from writing. Undone on every exit, or the test's own rm -rf would fail.
frozen=()
freeze() {
  if [ "$(id -u)" -eq 0 ]; then chattr +i "$1"; else chmod a-w "$1"; fi
  frozen+=("$1")
}
thaw() {
  local d
  for d in "${frozen[@]}"; do
    if [ "$(id -u)" -eq 0 ]; then chattr -i "$d" 2>/dev/null || true; else chmod u+w "$d" 2>/dev/null || true; fi
  done
  frozen=()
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
trap 'thaw; fw_wine_down' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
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
  # reg prints in the console's code page, 437 here.
  wine reg query "${3:-$key}" /v "$1" "/reg:${2:-$view}" </dev/null 2>/dev/null | tr -d '\r' |
    iconv -f CP437 -t UTF-8 | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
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

# ---- The command-line table. Each row: a name, what the case puts on drive C
# first (a function below, or -), the switches after /S (words as the shell
# gives them to wine: a word with a space arrives quoted, as a Windows user
# would quote it), the exit code, where the 64-bit plug-ins, the 32-bit ones
# and the documents must end up (folders below C:, - for none), and what a
# refusal must say. A case with exit code 2 must write nothing and register
# nothing.
none() { :; }
readonly_vst() { mkdir "$c/RO64"; freeze "$c/RO64"; }
readonly_parent() { mkdir "$c/ROParent"; freeze "$c/ROParent"; }
readonly_docs() { mkdir "$c/RODocs"; freeze "$c/RODocs"; }
users_docs() { # a folder of the user's that holds a README.txt and a LICENSE
  mkdir "$c/UserDocs"
  echo "my own notes" >"$c/UserDocs/README.txt"
  echo "my own licence" >"$c/UserDocs/LICENSE"
}
users_dll() { # a flickwise_stereo.dll that setup did not put there
  mkdir -p "$c/Program Files/VSTPlugins"
  echo "a build of the user's own" >"$c/Program Files/VSTPlugins/flickwise_stereo.dll"
}
cases=(
  "read-only VST folder     | readonly_vst    | '/VST64=C:\\RO64'                  | 2 | -           | -                              | - | cannot be written: C:\\RO64 is read-only"
  "under a read-only parent | readonly_parent | '/VST64=C:\\ROParent\\VST64'       | 2 | -           | -                              | - | cannot be written: C:\\ROParent is read-only"
  "quoted value             | none            | '/VST64=\"C:\\My VST ü 64\"'       | 0 | My VST ü 64 | Program Files (x86)/VSTPlugins | Program Files/Flickwise | -"
  "quoted switch            | none            | '/VST64=C:\\My VST ü 64'           | 0 | My VST ü 64 | Program Files (x86)/VSTPlugins | Program Files/Flickwise | -"
  "unquoted, with spaces    | none            | '/VST64=C:\\My' VST 64 /NO32       | 0 | My VST 64   | -                              | Program Files/Flickwise | -"
  "relative folder          | none            | /VST64=relvst                       | 2 | -           | -                              | - | \"relvst\" is not a full path"
  "empty folder             | none            | /VST64=                             | 2 | -           | -                              | - | (/VST64=) is empty"
  "forward slashes          | none            | /VST32=C:/Fwd/VST32                 | 0 | Program Files/VSTPlugins | Fwd/VST32         | Program Files/Flickwise | -"
  "one folder for both      | none            | '/VST64=C:\\Same' /VST32=c:/same/  | 2 | -           | -                              | - | They need a folder each"
  "nothing chosen           | none            | /NO64 /NO32                         | 2 | -           | -                              | - | Nothing to install"
  "read-only /D=            | readonly_docs   | '/D=C:\\RODocs'                    | 2 | -           | -                              | - | (/D=) \"C:\\RODocs\" cannot be written"
  "/D= with user's files    | users_docs      | '/D=C:\\UserDocs'                  | 2 | -           | -                              | - | C:\\UserDocs\\README.txt is there already and was not put there by this setup"
  "/D= with spaces, last    | none            | /NO64 '/D=C:\\My' Docs             | 0 | -           | Program Files (x86)/VSTPlugins | My Docs | -"
  "a DLL of the user's      | users_dll       | -                                   | 2 | -           | -                              | - | flickwise_stereo.dll is there already and was not put there by this setup"
)
trim() { local v=$1; v=${v#"${v%%[! ]*}"}; echo "${v%"${v##*[! ]}"}"; }
windows_path() { local p=${1//\//\\}; echo "C:\\$p"; }
# expected_files 64DIR 32DIR DOCS BEFORE: what an install adds, with the folders it makes.
expected_files() {
  local dir f list=""
  for dir in "$1" "$2"; do
    [ "$dir" = - ] || list+="$dir/flickwise_mono.dll"$'\n'"$dir/flickwise_stereo.dll"$'\n'
  done
  [ "$3" = - ] || for f in LICENSE README.txt editor.png uninstall.exe waveforms.png; do list+="$3/$f"$'\n'; done
  # Each folder on the way that was not there before.
  while IFS= read -r f; do
    [ -n "$f" ] || continue
    echo "$f"
    while f=$(dirname "$f") && [ "$f" != . ]; do
      grep -qxF "$f" <<<"$4" || echo "$f"
    done
  done <<<"$list" | LC_ALL=C sort -u
}
# The entry as the table shows it, from one registry view.
entry_in() { # VIEW
  local v
  v=$(reg_value DisplayVersion "$1")
  if [ -z "$v" ]; then echo "none"; return; fi
  echo "Flickwise $v, Vst64Dir '$(reg_value Vst64Dir "$1")', Vst32Dir '$(reg_value Vst32Dir "$1")', InstallLocation '$(reg_value InstallLocation "$1")'"
}
user_sums() { (cd "$c" && find . -path ./windows -prune -o -path ./users -prune -o -type f -print0 | xargs -0r sha256sum | LC_ALL=C sort -k2); }

echo "== command line -> exit code -> files -> uninstall entry (64-bit view / 32-bit view) -> after the uninstall"
for row in "${cases[@]}"; do
  IFS='|' read -r name prepare switches want dir64 dir32 docs says <<<"$row"
  name=$(trim "$name") prepare=$(trim "$prepare") switches=$(trim "$switches") want=$(trim "$want")
  dir64=$(trim "$dir64") dir32=$(trim "$dir32") docs=$(trim "$docs") says=$(trim "$says")
  base=$(snapshot)
  $prepare
  before=$(snapshot)
  sums=$(user_sums)
  if [ "$switches" = - ]; then set --; else eval "set -- $switches"; fi
  code=0
  wine "$setup" /S "$@" </dev/null >"$work/case.log" 2>&1 || code=$?
  said=$(tr -d '\r' <"$work/case.log" | sed -n 's/^flickwise setup: //p')
  echo "-- $name: setup.exe /S $switches"
  echo "   exit $code${said:+: $said}"
  [ "$code" = "$want" ] || fail "$name: exit code $code, not $want"
  if [ "$want" = 0 ]; then
    check_changes "   $name: files" "$before" "$(expected_files "$dir64" "$dir32" "$docs" "$before")"
    [ "$dir64" = - ] || same_files "$name" "$dir64" 64
    [ "$dir32" = - ] || same_files "$name" "$dir32" 32
  else
    check_changes "   $name: files" "$before" ""
    grep -qF "$says" <<<"$said" || fail "$name: setup said '$said', not '$says'"
  fi
  echo "   entry, 64-bit view: $(entry_in 64)"
  echo "   entry, 32-bit view: $(entry_in 32)"
  if [ "$want" = 0 ]; then
    for pair in "Vst64Dir|$dir64" "Vst32Dir|$dir32" "InstallLocation|$docs"; do
      value=${pair%%|*} dir=${pair#*|}
      expect=""
      [ "$dir" = - ] || expect=$(windows_path "$dir")
      got=$(reg_value "$value" 64)
      [ "$got" = "$expect" ] || fail "$name: $value is '$got', not '$expect'"
    done
    [ -z "$(reg_value DisplayVersion 32)" ] || fail "$name: an entry in the 32-bit registry view"
    run "$(windows_path "$docs")\\uninstall.exe" /S
    check_changes "   $name: after the uninstall" "$before" ""
  else
    [ -z "$(reg_value DisplayVersion 64)$(reg_value DisplayVersion 32)" ] || fail "$name: refused, yet registered"
  fi
  [ "$(user_sums)" = "$sums" ] || fail "$name: a file that was there before changed"
  thaw
  rm -rf "$c/RO64" "$c/ROParent" "$c/RODocs" "$c/UserDocs" "$c/Program Files/VSTPlugins"
  [ "$(snapshot)" = "$base" ] || fail "$name: the prefix is not as the case found it"
done

# ---- Files that the user changed after the install stay; so does everything
# around an uninstaller that was copied elsewhere.
base=$(snapshot)
run "$setup" /S
echo "my notes on top" >>"$c/Program Files/Flickwise/README.txt"
echo "another build" >"$c/Program Files/VSTPlugins/flickwise_mono.dll"
mkdir "$c/Elsewhere"
cp "$c/Program Files/Flickwise/uninstall.exe" "$c/Elsewhere/"
echo "not Flickwise's" >"$c/Elsewhere/README.txt"
echo "not Flickwise's" >"$c/Elsewhere/LICENSE"
cp docs/editor.png "$c/Elsewhere/editor.png"
before=$(snapshot)
sums=$(user_sums)
code=0
# _?= runs it in place, so that its exit code reaches us; then as a user runs it.
wine 'C:\Elsewhere\uninstall.exe' /S '_?=C:\Elsewhere' </dev/null >>"$work/wine.log" 2>&1 || code=$?
run 'C:\Elsewhere\uninstall.exe' /S
echo "-- a copy of uninstall.exe in C:\\Elsewhere: exit $code"
[ "$code" = 2 ] || fail "the copied uninstaller: exit code $code, not 2"
check_changes "   the copied uninstaller" "$before" ""
[ "$(user_sums)" = "$sums" ] || fail "the copied uninstaller changed a file"
[ -n "$(reg_value DisplayVersion)" ] || fail "the copied uninstaller removed the entry"
uninstall
check_changes "-- uninstall after the user changed README.txt and the 64-bit flickwise_mono.dll" "$base" "$(sorted \
  "Elsewhere" "Elsewhere/LICENSE" "Elsewhere/README.txt" "Elsewhere/editor.png" "Elsewhere/uninstall.exe" \
  "Program Files/Flickwise" "Program Files/Flickwise/README.txt" \
  "Program Files/VSTPlugins" "Program Files/VSTPlugins/flickwise_mono.dll")"
grep -q "my notes on top" "$c/Program Files/Flickwise/README.txt" || fail "the changed README.txt is not the user's"
check_no_entry "uninstall after changes"
rm -rf "$c/Elsewhere" "$c/Program Files/Flickwise" "$c/Program Files/VSTPlugins"

# ---- The pages, as a person goes through them: typed with xdotool, read with
# installer_probe.exe. wait_page PATTERN waits until the probe's account of
# the window matches (each key is handled before the next probe answers).
probe_exe=$root/build/win32/tests/installer/installer_probe.exe
[ -f "$probe_exe" ] || fail "missing $probe_exe (run make build)"
page=""
wait_page() { # TITLE PATTERN...
  local title=$1 p ok
  shift
  for _ in $(seq 600); do
    page=$(wine "$probe_exe" "$title" </dev/null 2>/dev/null | tr -d '\r') || page=""
    ok=1
    for p in "$@"; do grep -qE "$p" <<<"$page" || ok=0; done
    [ $ok = 1 ] && return 0
    sleep 0.1
  done
  fail "the page never showed: $*"$'\n'"$page"
  return 1
}
button() { sed -n 's/^1 Button \([a-z]*\) visible "\(.*\)"$/\1 "\2"/p' <<<"$page"; }
setup_title="Flickwise $version Setup"
if [ -f "$probe_exe" ]; then
  users_docs
  base=$(snapshot)
  sums=$(user_sums)
  wine "$setup" </dev/null >>"$work/wine.log" 2>&1 &
  gui=$!
  wait_page "$setup_title" 'License Agreement'
  xdotool key Return
  wait_page "$setup_title" 'SysTreeView32 enabled visible' 'item 0 state-image 2' 'item 1 state-image 2'
  # Both boxes unticked: Next goes grey, and Return does nothing.
  xdotool key space Down space
  wait_page "$setup_title" 'item 0 state-image 1' 'item 1 state-image 1'
  echo "-- pages: no component ticked: the Next button is $(button)"
  [[ $(button) == disabled* ]] || fail "pages: Next is enabled with no component ticked"
  xdotool key Return Up space
  wait_page "$setup_title" 'item 0 state-image 2' 'item 1 state-image 1'
  grep -q 'SysTreeView32 enabled visible' <<<"$page" || fail "pages: Return left the components page with nothing ticked"
  echo "   64-bit ticked again: $(button)"
  [[ $(button) == enabled* ]] || fail "pages: Next stays disabled with a component ticked"
  # Only the 64-bit plug-ins: the 32-bit page is skipped, yet the last page reads Install.
  xdotool key Return
  wait_page "$setup_title" '64-bit VST 2 folder'
  echo "   the 64-bit folder page: $(button)"
  [ "$(button)" = 'enabled "&Next >"' ] || fail "pages: the 64-bit folder page's button is $(button)"
  xdotool key Return
  wait_page "$setup_title" 'Folder for the documents' 'Edit enabled visible "C:\\Program Files\\Flickwise"'
  echo "   the last page (documents folder C:\\Program Files\\Flickwise): $(button)"
  [ "$(button)" = 'enabled "&Install"' ] || fail "pages: the button that starts the copy reads $(button)"
  # A folder that cannot be used: a message, and the page stays until it is
  # mended. (A relative one the page itself refuses: Install goes grey.)
  xdotool key ctrl+a
  xdotool type --delay 20 'C:\UserDocs'
  wait_page "$setup_title" 'Edit enabled visible "C:\\UserDocs"'
  xdotool key Return
  wait_page "$setup_title" '^65535 Static .*was not put there by this setup'
  echo "   C:\\UserDocs typed there, Install: $(sed -n 's/^65535 Static enabled visible "\(.*\)"$/\1/p' <<<"$page")"
  xdotool key Return
  wait_page "$setup_title" 'Folder for the documents' 'Edit enabled visible "C:\\UserDocs"'
  xdotool key ctrl+a
  xdotool type --delay 20 'C:\Program Files\Flickwise'
  wait_page "$setup_title" 'Folder for the documents' 'Edit enabled visible "C:\\Program Files\\Flickwise"'
  xdotool key Return
  wait_page "$setup_title" 'Installation Complete' '^1 Button enabled visible'
  xdotool key Return
  code=0
  wait $gui || code=$?
  [ $code = 0 ] || fail "pages: setup ended with $code"
  check_changes "   pages: files" "$base" "$(sorted "$uninstaller" "$in_program_files")"
  check_entry "pages" "$version"
  wine 'C:\Program Files\Flickwise\uninstall.exe' </dev/null >>"$work/wine.log" 2>&1
  wait_page "Flickwise $version Uninstall" 'Uninstall Flickwise'
  said=$(sed -n 's/^1006 Static enabled visible "\(.*\)"$/\1/p' <<<"$page")
  echo "   the uninstaller's page: $said"
  grep -qF 'C:\Program Files\VSTPlugins (64-bit)' <<<"$said" || fail "pages: the uninstaller does not name the VST folder"
  xdotool key Return
  wait_page "Flickwise $version Uninstall" 'Uninstallation Complete' '^1 Button enabled visible'
  xdotool key Return
  settle
  check_changes "   pages: after the uninstall" "$base" ""
  [ "$(user_sums)" = "$sums" ] || fail "pages: a file that was there before changed"
  rm -rf "$c/UserDocs"
fi

# 32-bit Windows: only the 32-bit plug-ins can be chosen, and they go to the
# one Program Files folder.
wineserver -k 2>/dev/null || true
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
  wineserver -k 2>/dev/null || true
  rm -rf "$work/wineprefix" "$work/wineprefix32"
fi
if [ $status -eq 0 ]; then echo "installer test passed"; else echo "installer test FAILED (Wine output in $work/wine.log)"; fi
exit $status
