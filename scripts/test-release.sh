#!/usr/bin/env bash
# Part of `make test`: what `make release` packs. Each archive must hold exactly
# the expected members, with the bytes of the files in dist/ (and LICENSE and
# the pictures), every date the given SOURCE_DATE_EPOCH, fixed owners and
# modes; SHA256SUMS must check out. The Linux archive is made from a small
# fixture in place of dist/linux (its lv2/ and vst/ folders), and a release
# without Linux plug-ins must say that it skipped that archive; an incomplete
# set must stop the release.
set -eu
cd "$(dirname "$0")/.."
version=$(cat VERSION)
work=$PWD/build/release-test
epoch=1767225600 # 2026-01-01 00:00:00 UTC
status=0

fail() {
  echo "FAIL $*"
  status=1
}

rm -rf "$work"
mkdir -p "$work"
linux=$work/linux
for variant in stereo mono; do
  mkdir -p "$linux/lv2/flickwise_$variant.lv2" "$linux/vst"
  echo "@prefix lv2: <http://lv2plug.in/ns/lv2core#> . # $variant" >"$linux/lv2/flickwise_$variant.lv2/manifest.ttl"
  echo "lv2 $variant" >"$linux/lv2/flickwise_$variant.lv2/flickwise_$variant.so"
  echo "vst $variant" >"$linux/vst/flickwise_$variant.so"
done

# release OUT-DIR LINUX-DIR: runs the release, output in OUT-DIR.log.
release() {
  SOURCE_DATE_EPOCH=$epoch FW_RELEASE_DIR=$1 FW_LINUX_DIR=$2 scripts/release.sh >"$1.log" 2>&1
}

# Lists an archive as "name mode" lines, and fails on any member that is not
# dated EPOCH or, in a tar, not owned by root; each file's bytes are compared
# with the file that the MAP (name=path lines) names.
cat >"$work/check.py" <<'PYTHON'
import gzip, struct, sys, tarfile, time, zipfile
archive, epoch, sources = sys.argv[1], int(sys.argv[2]), dict(l.split("=", 1) for l in open(sys.argv[3]).read().split("\n") if l)
problems = []
def compare(name, data):
    path = sources.get(name.split("/", 1)[1])
    if path is None:
        return
    if open(path, "rb").read() != data:
        problems.append(f"{name} differs from {path}")
if archive.endswith(".zip"):
    with zipfile.ZipFile(archive) as z:
        for info in z.infolist():
            print(info.filename, oct(info.external_attr >> 16))
            if info.date_time != time.gmtime(epoch)[:6]:
                problems.append(f"{info.filename} is dated {info.date_time}")
            compare(info.filename, z.read(info))
else:
    header = open(archive, "rb").read(10)
    if struct.unpack_from("<I", header, 4)[0] != epoch or header[3] & 0x08:
        problems.append("the gzip header carries a time or a file name")
    with tarfile.open(archive) as t:
        for info in t.getmembers():
            print(info.name, oct(info.mode), "dir" if info.isdir() else "file")
            if info.mtime != epoch or info.uid or info.gid or info.uname != "root":
                problems.append(f"{info.name}: time {info.mtime}, owner {info.uid}:{info.gid} {info.uname}")
            if info.isfile():
                compare(info.name, t.extractfile(info).read())
for problem in problems:
    print("PROBLEM", problem)
PYTHON

# check_archive FILE EXPECTED-LISTING: members and modes as expected, bytes and dates right.
check_archive() {
  local listing
  listing=$(/usr/bin/python3 "$work/check.py" "$1" "$epoch" "$work/sources")
  if echo "$listing" | grep -q '^PROBLEM'; then
    fail "$(basename "$1"):"$'\n'"$(echo "$listing" | grep '^PROBLEM')"
  elif [ "$listing" != "$2" ]; then
    fail "$(basename "$1") holds"$'\n'"$listing"$'\n'"and not"$'\n'"$2"
  else
    echo "ok   $(basename "$1"): $(echo "$listing" | wc -l) members, their bytes, dates and modes"
  fi
}

{
  for bits in 32 64; do
    for variant in stereo mono; do
      echo "win$bits/flickwise_$variant.dll=dist/win$bits/flickwise_$variant.dll"
    done
  done
  echo "LICENSE=LICENSE"
  echo "editor.png=docs/editor.png"
  echo "waveforms.png=docs/waveforms.png"
  for variant in stereo mono; do
    echo "vst/flickwise_$variant.so=$linux/vst/flickwise_$variant.so"
    echo "lv2/flickwise_$variant.lv2/flickwise_$variant.so=$linux/lv2/flickwise_$variant.lv2/flickwise_$variant.so"
    echo "lv2/flickwise_$variant.lv2/manifest.ttl=$linux/lv2/flickwise_$variant.lv2/manifest.ttl"
  done
} >"$work/sources"

# With the Linux plug-ins: all three packages.
out=$work/with-linux
if release "$out" "$linux"; then
  win=flickwise-$version-windows
  check_archive "$out/$win.zip" "$win/LICENSE 0o100644
$win/README.txt 0o100644
$win/editor.png 0o100644
$win/waveforms.png 0o100644
$win/win32/flickwise_mono.dll 0o100755
$win/win32/flickwise_stereo.dll 0o100755
$win/win64/flickwise_mono.dll 0o100755
$win/win64/flickwise_stereo.dll 0o100755"
  lin=flickwise-$version-linux-x86_64
  check_archive "$out/$lin.tar.gz" "$lin 0o755 dir
$lin/lv2 0o755 dir
$lin/lv2/flickwise_mono.lv2 0o755 dir
$lin/lv2/flickwise_stereo.lv2 0o755 dir
$lin/vst 0o755 dir
$lin/LICENSE 0o644 file
$lin/README.txt 0o644 file
$lin/lv2/flickwise_mono.lv2/flickwise_mono.so 0o755 file
$lin/lv2/flickwise_mono.lv2/manifest.ttl 0o644 file
$lin/lv2/flickwise_stereo.lv2/flickwise_stereo.so 0o755 file
$lin/lv2/flickwise_stereo.lv2/manifest.ttl 0o644 file
$lin/vst/flickwise_mono.so 0o755 file
$lin/vst/flickwise_stereo.so 0o755 file"
  for readme in "$win.zip $win/README.txt" "$lin.tar.gz $lin/README.txt"; do
    # shellcheck disable=SC2086
    set -- $readme
    text=$(/usr/bin/python3 -c 'import sys, tarfile, zipfile
a, m = sys.argv[1], sys.argv[2]
print((zipfile.ZipFile(a).read(m) if a.endswith(".zip") else tarfile.open(a).extractfile(m).read()).decode())' \
      "$out/$1" "$2")
    case $text in
      *@VERSION@*) fail "$2 still says @VERSION@" ;;
      "Flickwise $version "*) echo "ok   $2 names version $version" ;;
      *) fail "$2 does not start with the version: ${text%%$'\n'*}" ;;
    esac
  done
  sums=$(cd "$out" && sha256sum -c SHA256SUMS 2>&1) || fail "SHA256SUMS does not check out: $sums"
  expected="flickwise-$version-windows.zip: OK
flickwise-$version-setup.exe: OK
flickwise-$version-linux-x86_64.tar.gz: OK"
  if [ "$sums" = "$expected" ]; then
    echo "ok   SHA256SUMS covers the three packages"
  else
    fail "SHA256SUMS checks"$'\n'"$sums"
  fi
  # What the release says it made: each package with its size and checksum.
  for package in "flickwise-$version-windows.zip" "flickwise-$version-setup.exe" "flickwise-$version-linux-x86_64.tar.gz"; do
    line="$package $(stat -c %s "$out/$package") bytes sha256 $(sha256sum "$out/$package" | cut -d' ' -f1)"
    if tr -s ' ' <"$out.log" | sed 's/^ //' | grep -qxF "$line"; then
      echo "ok   the release names $package with its size and checksum"
    else
      fail "the release's account lacks '$line':"$'\n'"$(cat "$out.log")"
    fi
  done
else
  fail "the release with Linux plug-ins failed: $(cat "$out.log")"
fi

# Without them: the Windows packages, and a clear word about the Linux one.
out=$work/without-linux
if release "$out" "$work/no-such-folder"; then
  grep -q "SKIPPED the Linux archive" "$out.log" || fail "the release without Linux plug-ins did not say it skipped them"
  if [ "$(cd "$out" && ls)" = "SHA256SUMS
flickwise-$version-setup.exe
flickwise-$version-windows.zip" ]; then
    echo "ok   without Linux plug-ins: the Windows packages, Linux archive skipped"
  else
    fail "without Linux plug-ins the release holds $(cd "$out" && ls)"
  fi
else
  fail "the release without Linux plug-ins failed: $(cat "$out.log")"
fi

# One Linux plug-in missing: the release stops and writes nothing.
rm "$linux/vst/flickwise_mono.so"
out=$work/incomplete
if release "$out" "$linux"; then
  fail "a release with an incomplete dist/linux succeeded"
elif ! grep -q "vst/flickwise_mono.so is missing" "$out.log"; then
  fail "an incomplete dist/linux failed without naming the missing file: $(cat "$out.log")"
elif [ -n "$(ls -A "$out" 2>/dev/null)" ]; then
  fail "an incomplete dist/linux still left packages: $(ls "$out")"
else
  echo "ok   an incomplete dist/linux stops the release before it writes anything"
fi

if [ $status -eq 0 ]; then echo "release test passed"; else echo "release test FAILED"; fi
exit $status
