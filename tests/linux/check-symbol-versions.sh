#!/usr/bin/env bash
# check-symbol-versions.sh DIR: every .so under DIR asks the system's libraries
# for no symbol version newer than Debian 11 (bullseye) has: glibc 2.31 and the
# C++ runtime and libgcc_s of GCC 10. A version from any other library fails
# too, until its limit is written here.
set -eu
dir=$1
declare -A newest=([GLIBC]=2.31 [GLIBCXX]=3.4.28 [CXXABI]=1.3.12 [GCC]=7.0.0)
status=0
files=$(find "$dir" -name '*.so' -type f | LC_ALL=C sort)
count=$(echo "$files" | grep -c . || true)
# Two builds in two formats at the least: fewer means that the wrong folder was searched.
[ "$count" -ge 4 ] || { echo "FAIL only $count .so files under $dir"; exit 1; }
for so in $files; do
  # The versions it needs, as "FILE VERSION" pairs, from the version-needs section.
  needs=$(readelf -V --wide "$so" | awk '
    /^Version needs section/ { on = 1; next }
    /^Version (symbols|definition) section/ { on = 0 }
    on && / File: / { for (i = 1; i <= NF; i++) if ($i == "File:") file = $(i + 1) }
    on && / Name: / { for (i = 1; i <= NF; i++) if ($i == "Name:") print file, $(i + 1) }')
  worst="" bad=0
  while read -r lib version; do
    [ -n "$version" ] || continue
    family=${version%_*}
    number=${version##*_}
    limit=${newest[$family]:-}
    if [ -z "$limit" ] || [ "$family" = "$version" ]; then
      echo "FAIL $so: $version from $lib has no known limit"
      bad=1
    elif [ "$(printf '%s\n%s\n' "$limit" "$number" | sort -V | tail -1)" != "$limit" ]; then
      echo "FAIL $so: needs $version from $lib, newer than $family $limit"
      bad=1
    fi
    worst+="$version "
  done <<<"$needs"
  if [ $bad = 1 ]; then
    status=1
    continue
  fi
  newest_glibc=$(echo "$worst" | tr ' ' '\n' | sed -n 's/^GLIBC_//p' | sort -V | tail -1)
  echo "ok   ${so#"$dir"/}: newest glibc version ${newest_glibc:-none}, $(echo "$worst" | wc -w) versions checked"
done
exit $status
