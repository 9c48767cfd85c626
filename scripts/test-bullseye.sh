#!/usr/bin/env bash
# The Linux plug-ins on an old system: a minimal Debian 11 (bullseye, glibc
# 2.31, GCC 10's C++ runtime) made with debootstrap from Debian's archive
# loads every shipped plug-in with its own libraries and renders through it
# (tests/linux/old-system-host.py, with that system's Python and lilv tools),
# every sample against a model of the effect. The system is made once, on the
# first run, in about a minute, and kept in build/bullseye (about 210 MB); a
# changed package list makes it again. Needs root (or sudo) for debootstrap
# and chroot.
#   FW_BULLSEYE_MIRROR   the archive to take it from (default http://deb.debian.org/debian)
set -eu
cd "$(dirname "$0")/.."
root=$PWD
dist=$root/dist/linux
work=$root/build/bullseye
system=$work/root
mirror=${FW_BULLSEYE_MIRROR:-http://deb.debian.org/debian}
# Python for ctypes, lilv-utils for lv2ls, lv2info and lv2apply.
packages=python3,lilv-utils
stamp="bullseye minbase $packages"

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo -n)
for f in "$dist/vst/flickwise_stereo.so" "$dist/vst/flickwise_mono.so" \
         "$dist/lv2/flickwise_stereo.lv2/flickwise.so" "$dist/lv2/flickwise_mono.lv2/flickwise.so"; do
  [ -f "$f" ] || { echo "test-bullseye: $f is missing; run make build"; exit 1; }
done
command -v debootstrap >/dev/null || [ -x /usr/sbin/debootstrap ] ||
  { echo "test-bullseye: debootstrap is missing; make deps installs it"; exit 1; }
export PATH=$PATH:/usr/sbin:/sbin

if [ "$(cat "$system/.flickwise-system" 2>/dev/null)" != "$stamp" ]; then
  echo "making a Debian 11 system in $system from $mirror"
  start=$SECONDS
  "${as_root[@]}" rm -rf "$work/new"
  mkdir -p "$work"
  # Made aside and moved in whole, so that an interrupted run leaves no half system.
  if ! "${as_root[@]}" debootstrap --variant=minbase --include="$packages" bullseye "$work/new" "$mirror" \
         >"$work/debootstrap.log" 2>&1 </dev/null; then
    echo "FAIL debootstrap could not make the system (is bullseye on $mirror?):"
    tail -5 "$work/debootstrap.log" | sed 's/^/       /'
    exit 1
  fi
  # The downloaded packages are not needed once they are installed.
  "${as_root[@]}" find "$work/new/var/cache/apt/archives" -name '*.deb' -delete
  echo "$stamp" | "${as_root[@]}" tee "$work/new/.flickwise-system" >/dev/null
  "${as_root[@]}" rm -rf "$system"
  "${as_root[@]}" mv "$work/new" "$system"
  echo "made in $((SECONDS - start)) s, $(du -sh "$system" | cut -f1)"
else
  echo "reusing the Debian 11 system in $system"
fi

# The shipped files as dist/linux holds them, and the host, fresh each run.
"${as_root[@]}" rm -rf "$system/flickwise"
"${as_root[@]}" mkdir -p "$system/flickwise"
"${as_root[@]}" cp -r "$dist/lv2" "$dist/vst" tests/linux/old-system-host.py "$system/flickwise/"
status=0
chroot=$(command -v chroot)
"${as_root[@]}" "$chroot" "$system" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LC_ALL=C \
  /usr/bin/python3 /flickwise/old-system-host.py /flickwise </dev/null || status=1
if [ $status -eq 0 ]; then echo "Debian 11 test passed"; else echo "Debian 11 test FAILED"; fi
exit $status
