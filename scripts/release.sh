#!/usr/bin/env bash
# `make release`: packs what `make` built into dist/ (nothing is rebuilt, so the
# packages hold the binaries that `make test` tested) into dist/release/:
#   flickwise-VERSION-windows.zip         win32/ and win64/ DLLs, README.txt, LICENSE, the two pictures
#   flickwise-VERSION-setup.exe           the NSIS installer of the same DLLs
#   flickwise-VERSION-linux-x86_64.tar.gz the Linux plug-ins from dist/linux, when built
#   SHA256SUMS
# Every file is the same byte for byte from any clone at any time: the dates in
# the archives are SOURCE_DATE_EPOCH, by default the time of the last commit.
#   FW_RELEASE_DIR  where the packages go (default dist/release)
#   FW_LINUX_DIR    where the Linux plug-ins are (default dist/linux)
set -eu
cd "$(dirname "$0")/.."
version=$(cat VERSION)
out=${FW_RELEASE_DIR:-dist/release}
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    { echo "release: not a git checkout; set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
python=/usr/bin/python3
name=flickwise-$version
windows=()
for bits in 32 64; do
  for variant in stereo mono; do
    dll=dist/win$bits/flickwise_$variant.dll
    [ -f "$dll" ] || { echo "release: $dll is missing (run make build)" >&2; exit 1; }
    windows+=("win$bits/flickwise_$variant.dll=$dll")
  done
done
# The Linux plug-ins, checked before anything is written: all four or none,
# each format in its folder as in dist/linux, so that the lv2 folder holds
# bundles only.
linux_dir=${FW_LINUX_DIR:-dist/linux}
linux=()
if [ -d "$linux_dir" ]; then
  for item in lv2/flickwise_stereo.lv2 lv2/flickwise_mono.lv2 vst/flickwise_stereo.so vst/flickwise_mono.so; do
    [ -e "$linux_dir/$item" ] || { echo "release: $linux_dir/$item is missing" >&2; exit 1; }
    linux+=("$item=$linux_dir/$item")
  done
fi
command -v makensis >/dev/null || { echo "release: makensis is missing (make deps installs nsis)" >&2; exit 1; }

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/flickwise-* "$out/SHA256SUMS"
docs=$(mktemp -d)
trap 'rm -rf "$docs"' EXIT
mkdir -p "$docs/windows" "$docs/linux"
sed "s/@VERSION@/$version/g" packaging/README.txt >"$docs/windows/README.txt"
sed "s/@VERSION@/$version/g" packaging/README-linux.txt >"$docs/linux/README.txt"
cp LICENSE docs/editor.png docs/waveforms.png "$docs/windows/"
cp LICENSE "$docs/linux/LICENSE"

packages=("$name-windows.zip")
$python packaging/archive.py "$out/$name-windows.zip" "$name-windows" "$SOURCE_DATE_EPOCH" \
  README.txt="$docs/windows/README.txt" LICENSE="$docs/windows/LICENSE" \
  editor.png=docs/editor.png waveforms.png=docs/waveforms.png "${windows[@]}"

packages+=("$name-setup.exe")
makensis -V2 -NOCD -DVERSION="$version" -DDIST="$PWD/dist" -DDOCS="$docs/windows" \
  -DOUTFILE="$out/$name-setup.exe" packaging/windows/flickwise.nsi

if [ -d "$linux_dir" ]; then
  packages+=("$name-linux-x86_64.tar.gz")
  $python packaging/archive.py "$out/$name-linux-x86_64.tar.gz" "$name-linux-x86_64" "$SOURCE_DATE_EPOCH" \
    README.txt="$docs/linux/README.txt" LICENSE="$docs/linux/LICENSE" "${linux[@]}"
else
  echo "release: SKIPPED the Linux archive: there is no $linux_dir with the Linux plug-ins"
fi

(cd "$out" && sha256sum "${packages[@]}" >SHA256SUMS)
echo "release $version in $out:"
for package in "${packages[@]}"; do
  printf '  %-38s %9s bytes  sha256 %s\n' "$package" "$(stat -c %s "$out/$package")" \
    "$(sha256sum "$out/$package" | cut -d' ' -f1)"
done
echo "  SHA256SUMS (check the downloads with: sha256sum -c SHA256SUMS)"
