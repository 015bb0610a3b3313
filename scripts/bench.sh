#!/usr/bin/env bash
# Builds optswitch and runs its benchmarks: apply and save of 10,000 / 100,000 / 1,000,000-line
# profiles beside `dd conv=fsync`, `wc -l`, `sed -i` and the literal nested loops, and start-up to
# first paint beside a bare window. Prints a table of medians and ratios.
# Usage: scripts/bench.sh [ROUNDS]   (default 7; the data goes to build/bench-data)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" xvfb xauth dbus-daemon

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target optswitch_bench bench_generate bench_profile_op bench_startup_probe >/dev/null
# A virtual display with a session bus, as a desktop has: both windows start the same way.
xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- build/bench/optswitch_bench build/bench-data "$rounds" 2>/dev/null
