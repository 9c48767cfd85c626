#!/usr/bin/env bash
# Fuzzes the effect's host interface for a bounded time per build, under ASan
# and UBSan. FW_FUZZ_SECONDS sets the time (default 10 s per build).
set -eu
cd "$(dirname "$0")/.."
build=build/fuzz
if [ ! -f $build/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B $build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFW_SANITIZE=ON -DFW_FUZZ=ON >/dev/null
fi
cmake --build $build -j"$(nproc)" --target fuzz_dispatcher_stereo fuzz_dispatcher_mono >/dev/null
seconds=${FW_FUZZ_SECONDS:-10}
status=0
for variant in stereo mono; do
  corpus=$build/corpus-$variant
  mkdir -p "$corpus"
  if $build/tests/fuzz/fuzz_dispatcher_$variant -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
       "$corpus" >$build/fuzz-$variant.log 2>&1; then
    echo "fuzz $variant: $(grep -o 'stat::number_of_executed_units: *[0-9]*' $build/fuzz-$variant.log | grep -o '[0-9]*$') runs, nothing found"
  else
    echo "fuzz $variant: FAILED, see $build/fuzz-$variant.log"
    tail -30 $build/fuzz-$variant.log
    status=1
  fi
done
exit $status
