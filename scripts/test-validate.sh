#!/usr/bin/env bash
# Part of `make test`, after the ctest suites: flickhost validate on the four
# shipped DLLs (win32 and win64, stereo and mono), under Wine in a prefix and
# Xvfb display of its own. Each DLL gets its own random seed, which validate
# prints, so that a failure can be repeated with --seed.
#   FW_VALIDATE_ARGS  more arguments for validate, e.g. "--quick" or "--seed 7"
set -eu
scripts=$(cd "$(dirname "$0")" && pwd)
cd "$scripts/.."
# shellcheck source=wine-env.sh
. "$scripts/wine-env.sh"
# shellcheck source=host-retry.sh
. "$scripts/host-retry.sh"
fw_wine_up "$PWD/build/wineprefix-validate" "$PWD/build/win32/tools/keepalive/keepalive.exe"
# Wine as a user has it: without the Managed=N that fw_wine_up sets for the
# other suites. flickhost must not need it (it sets what it needs for itself).
wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f </dev/null >/dev/null 2>&1 || true

passed=0
failed=0
summary=""
log=$(mktemp)
for bits in 32 64; do
  host=dist/win$bits/flickhost.exe
  for variant in stereo mono; do
    dll=dist/win$bits/flickwise_$variant.dll
    start=$SECONDS
    if [ ! -f "$host" ] || [ ! -f "$dll" ]; then
      result="missing $host or $dll (run make build)"
      status=1
    else
      echo "== validate win$bits $variant"
      status=0
      # shellcheck disable=SC2086
      fw_host_run "test-validate: win$bits $variant" "$log" fw_wine_run "$host" validate "$dll" \
        ${FW_VALIDATE_ARGS:-} || status=$?
      cat "$log"
      result=$(tail -n 1 "$log")
    fi
    if [ "$status" -eq 0 ]; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      result="FAILED: $result"
    fi
    summary="$summary  win$bits $variant: $result ($((SECONDS - start)) s)"$'\n'
  done
done
rm -f "$log"
echo "== validate summary"
printf '%s' "$summary"
echo "validate: $passed of $((passed + failed)) DLLs passed"
[ "$failed" -eq 0 ]
