#!/usr/bin/env bash
# The effect's concurrency test under ThreadSanitizer: automation on one thread,
# processing on another, no race reported.
set -eu
cd "$(dirname "$0")/.."
build=build/tsan
[ -f $build/CMakeCache.txt ] || cmake -S . -B $build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFW_TSAN=ON >/dev/null
cmake --build $build -j"$(nproc)" --target effect_stereo_test effect_mono_test >/dev/null
status=0
for variant in stereo mono; do
  if TSAN_OPTIONS="halt_on_error=1 exitcode=66" $build/tests/effect/effect_${variant}_test \
       --gtest_filter='*Concurrently*:*WhileProcessing*' >$build/tsan-$variant.log 2>&1; then
    echo "tsan $variant: no race, $(grep -c '^\[       OK' $build/tsan-$variant.log) test(s) passed"
  else
    echo "tsan $variant: FAILED"
    tail -40 $build/tsan-$variant.log
    status=1
  fi
done
exit $status
