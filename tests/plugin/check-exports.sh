#!/usr/bin/env bash
# check-exports.sh OBJDUMP BITS DLL...: each DLL is a PE of the right machine,
# exports exactly the entry points a host looks up, and imports only system DLLs.
set -u
objdump=$1 bits=$2
shift 2
status=0
for dll in "$@"; do
  dump=$("$objdump" -p "$dll") || { echo "FAIL $dll: objdump failed"; status=1; continue; }
  format=$("$objdump" -f "$dll" | grep -o 'file format [a-z0-9-]*')
  want_format="file format pei-i386"
  want_exports="main"
  if [ "$bits" = 64 ]; then
    want_format="file format pei-x86-64"
    want_exports="VSTPluginMain main"
  fi
  exports=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | tail -n +2 | grep -o '\] [A-Za-z_0-9@]*$' | cut -c3- | sort | xargs)
  imports=$(echo "$dump" | grep 'DLL Name:' | awk '{print tolower($3)}' | sort -u | xargs)
  [ "$format" = "$want_format" ] || { echo "FAIL $dll: $format"; status=1; }
  [ "$exports" = "$want_exports" ] || { echo "FAIL $dll: exports '$exports', want '$want_exports'"; status=1; }
  for imp in $imports; do
    case $imp in
      kernel32.dll|user32.dll|gdi32.dll|msvcrt.dll|ole32.dll|oleaut32.dll|shell32.dll|advapi32.dll|comctl32.dll|comdlg32.dll|uuid.dll|shlwapi.dll) ;;
      api-ms-win-*) ;;
      *) echo "FAIL $dll: imports $imp, not a system DLL"; status=1 ;;
    esac
  done
  [ $status = 0 ] && echo "ok $dll: $format, exports [$exports], imports [$imports]"
done
exit $status
