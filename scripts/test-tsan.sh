#!/usr/bin/env bash
# The effect's concurrency test under ThreadSanitizer: automation on one thread,
# processing on another, no race reported. FW_TSAN_FILTER picks other tests
# (a gtest filter); it must match at least one.
set -eu
cd "$(dirname "$0")/.."
build=build/tsan
[ -f $build/CMakeCache.txt ] || cmake -S . -B $build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFW_TSAN=ON >/dev/null
cmake --build $build -j"$(nproc)" --target effect_stereo_test effect_mono_test >/dev/null
filter=${FW_TSAN_FILTER:-*Concurrently*:*WhileProcessing*}
status=0
for variant in stereo mono; do
  log=$build/tsan-$variant.log
  if TSAN_OPTIONS="halt_on_error=1 exitcode=66" "$build/tests/effect/effect_${variant}_test" \
       --gtest_filter="$filter" >"$log" 2>&1; then
    ran=$(grep -c '^\[       OK' "$log" || true)
    # A filter that matches nothing passes in gtest, and would prove nothing here.
    if [ "$ran" -gt 0 ]; then
      echo "tsan $variant: no race, $ran test(s) passed"
    else
      echo "tsan $variant: FAILED, the filter $filter matched no test"
      status=1
    fi
  else
    echo "tsan $variant: FAILED"
    tail -40 "$log"
    status=1
  fi
done
exit $status
