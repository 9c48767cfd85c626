#!/usr/bin/env bash
# check-exports.sh SO...: each file is an x86_64 ELF shared object that defines exactly
# the two entry points in its dynamic symbol table, both at one address, and needs
# nothing beyond the C library (libc, libm, libdl, the loader) and libgcc_s (the
# unwinder), which every glibc system has.
set -eu
status=0
for so in "$@"; do
  header=$(readelf -h "$so" 2>&1) || true
  if ! echo "$header" | grep -q 'Type: *DYN' || ! echo "$header" | grep -q 'Machine: *Advanced Micro Devices X86-64'; then
    echo "FAIL $so: not an x86_64 ELF shared object"
    status=1
    continue
  fi
  defined=$(nm -D --defined-only "$so" | awk '{print $3 "@" $1}' | sort)
  names=$(echo "$defined" | cut -d@ -f1 | xargs)
  addresses=$(echo "$defined" | cut -d@ -f2 | sort -u | wc -l)
  needed=$(readelf -d "$so" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | xargs)
  ok=1
  [ "$names" = "VSTPluginMain main" ] || { echo "FAIL $so: exports '$names', want 'VSTPluginMain main'"; ok=0; }
  [ "$addresses" = 1 ] || { echo "FAIL $so: main and VSTPluginMain are not one function"; ok=0; }
  for lib in $needed; do
    case $lib in
      libc.so.6|libm.so.6|libdl.so.2|ld-linux-x86-64.so.2|libgcc_s.so.1) ;;
      *) echo "FAIL $so: needs $lib, which a host need not have"; ok=0 ;;
    esac
  done
  if [ $ok = 1 ]; then
    echo "ok $so: exports [$names], needs [$needed]"
  else
    status=1
  fi
done
exit $status
