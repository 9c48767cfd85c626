#!/usr/bin/env bash
# Every C++ source that git tracks must be as clang-format (.clang-format)
# writes it. Lists each file that is not, with the lines that would change.
set -eu
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "test-format: clang-format is missing; make deps installs it"; exit 1; }
files=$(git ls-files '*.cpp' '*.h')
[ -n "$files" ] || { echo "test-format: no sources found"; exit 1; }
bad=0 lines=0 checked=0
for f in $files; do
  checked=$((checked + 1))
  if ! out=$(clang-format --style=file "$f" | diff -u "$f" -); then
    bad=$((bad + 1))
    lines=$((lines + $(grep -c '^-[^-]' <<<"$out" || true)))
    echo "$out"
  fi
done
echo "test-format: $checked files checked, $bad not formatted ($lines lines would change)"
[ $bad -eq 0 ]
