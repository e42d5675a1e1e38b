#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + AddressSanitizer) in build-fuzz and runs each
# (the root CMakeLists instruments the whole tree when PLONKWICH_FUZZ is on) for a short while
# from its seed corpus in fuzz/corpus/<target>/. A crash fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-25}
jobs=${JOBS:-$(nproc)}
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPLONKWICH_FUZZ=ON -DPLONKWICH_TESTS=OFF -DPLONKWICH_BENCH=OFF
cmake --build build-fuzz --target fuzz_targets -j "$jobs"
status=0
while read -r target; do
  [ -n "$target" ] || continue
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$target" ]; then cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true; fi
  echo "fuzz: $target for ${seconds}s"
  if ! "build-fuzz/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/$target-" "$corpus" 2>"build-fuzz/$target.log"; then
    echo "fuzz: $target FAILED; see build-fuzz/$target.log" >&2
    tail -40 "build-fuzz/$target.log" >&2
    status=1
  else
    grep -E 'stat::number_of_executed_units' "build-fuzz/$target.log" || true
  fi
done < build-fuzz/fuzz/targets.txt
exit $status
