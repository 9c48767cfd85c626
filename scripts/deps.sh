#!/usr/bin/env bash
# Installs from Debian whatever the build, the tests and the demo need, and does
# nothing (quickly) when all of it is already there.
set -eu

packages=(
  cmake make g++ clang clang-format libclang-rt-14-dev googletest
  g++-mingw-w64-i686 g++-mingw-w64-x86-64
  wine wine32:i386 wine64 xvfb xauth fonts-liberation fonts-wine
  libstb-dev python3-pil imagemagick x11-apps
  lmms:i386 lmms-vst-server:i386 xdotool
  lv2-dev liblilv-dev lilv-utils lv2-examples pkgconf sordi jalv debootstrap
  swh-lv2 x42-plugins
  libx11-dev libxft-dev libxtst-dev libxres-dev
  ardour jackd2 jalv
  nsis
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
i386=yes
dpkg --print-foreign-architectures | grep -qx i386 || i386=no
[ ${#missing[@]} -eq 0 ] && [ $i386 = yes ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "deps: installing ${missing[*]:-i386 architecture}"
export DEBIAN_FRONTEND=noninteractive
[ $i386 = yes ] || $sudo dpkg --add-architecture i386
$sudo apt-get update -q >/dev/null
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
