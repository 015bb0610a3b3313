#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each for a bounded time, starting from the seed corpus in fuzz/corpus.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" clang libclang-rt-14-dev

cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j "$(nproc)"

status=0
passed=0
failed=0
for target in fuzz_line_list fuzz_line_starts fuzz_fields fuzz_profile; do
  # New inputs go to a scratch corpus, so the seeds in the repository stay as they are.
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  if build-fuzz/fuzz/$target -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
       -artifact_prefix=build-fuzz/$target- "$corpus" fuzz/corpus/$target >build-fuzz/$target.log 2>&1; then
    echo "fuzz $target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' build-fuzz/$target.log | grep -o '[0-9]*$') inputs in ${seconds}s, no failure"
    passed=$((passed + 1))
  else
    echo "fuzz $target: FAILED"; tail -n 30 build-fuzz/$target.log; status=1
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status
