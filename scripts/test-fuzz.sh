#!/usr/bin/env bash
# Fuzzes the effect for a bounded time per target and build, under ASan and
# UBSan: its host interface (dispatcher) and its output against the reference
# model (signal). FW_FUZZ_SECONDS sets the time (default 10 s each).
set -eu
cd "$(dirname "$0")/.."
build=build/fuzz
# Configured every time, so that new targets are known; quick once it exists.
CC=clang CXX=clang++ cmake -S . -B $build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFW_SANITIZE=ON -DFW_FUZZ=ON >/dev/null
targets=(dispatcher signal)
binaries=()
for t in "${targets[@]}"; do binaries+=("fuzz_${t}_stereo" "fuzz_${t}_mono"); done
cmake --build $build -j"$(nproc)" --target "${binaries[@]}" >/dev/null
seconds=${FW_FUZZ_SECONDS:-10}
status=0
for target in "${targets[@]}"; do
  for variant in stereo mono; do
    name=${target}_$variant
    corpus=$build/corpus-$name
    log=$build/fuzz-$name.log
    mkdir -p "$corpus"
    if "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
         -artifact_prefix="$build/" "$corpus" >"$log" 2>&1; then
      runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
      if [ "${runs:-0}" -gt 0 ]; then
        echo "fuzz $target $variant: $runs runs, nothing found"
      else
        # A fuzzer that ran nothing found nothing either.
        echo "fuzz $target $variant: FAILED, no input was run, see $log"
        status=1
      fi
    else
      echo "fuzz $target $variant: FAILED, see $log"
      tail -30 "$log"
      status=1
    fi
  done
done
exit $status
