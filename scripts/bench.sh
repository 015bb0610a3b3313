#!/usr/bin/env bash
# Builds optswitch and runs its benchmarks on two file shapes at 10,000 / 100,000 / 1,000,000 lines:
# apply, the window's reload and `optswitch-cli show` beside `wc -l`; the save, the one-pass set and `optswitch-cli set`
# beside `dd conv=fsync` and a durable copy renamed over the file; the same one-key change by
# `sed -i`, `crudini` and `augtool`; the literal nested loops; peak memory; start-up to first paint
# beside a bare window. Prints tables of medians and ratios.
# Usage: scripts/bench.sh [ROUNDS]   (default 7; the data goes to build/bench-data)
#        BENCH_NO_STARTUP=1 scripts/bench.sh   leaves out the start-up part
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target optswitch_bench bench_generate bench_profile_op bench_startup_probe optswitch-cli >/dev/null
# A virtual display with a session bus, as a desktop has: both windows start the same way.
xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- build/bench/optswitch_bench build/bench-data "$rounds" 2>/dev/null
