#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds optswitch and runs its benchmarks on two file shapes at 10,000 / 100,000 / 1,000,000 lines:
# apply, the window's reload and `optswitch-cli show` beside `wc -l`; the save, the one-pass set and `optswitch-cli set`
# beside `dd conv=fsync` and the atomic floor written in C; the same one-key change by `sed -i` (also
# followed by `sync`), `crudini` and `augtool`, with what each writer (ours included) did to the other
# bytes and which syncs it made (strace); the literal nested loops; peak memory, and the peak memory of
# `set` and `set --dry-run` from 10,000 to 10,000,000 lines, atomic and in place; start-up of
# `optswitch-cli` beside a C program; show --all and set --all over many profiles; the window's
# start-up seen from outside (DAMAGE) with 1 and 10,000 profiles beside a bare Qt window.
# Prints tables of medians and ratios.
# Usage: scripts/bench.sh [ROUNDS]   (default 7; the data goes to build/bench-data)
#        BENCH_NO_STARTUP=1 scripts/bench.sh    leaves out the window's start-up
#        BENCH_ONLY_STARTUP=1 scripts/bench.sh  only the window's start-up
#        BENCH_ONLY_TARGETS=1 scripts/bench.sh  only the speed targets: set beside the C floor, show beside wc -l
#        BENCH_ONLY_MEMORY=1 scripts/bench.sh   only the peak memory of set and set --dry-run (about 3 GB of
#                                               disk for a while at 10,000,000 lines)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"

cmake --preset default >/dev/null
cmake --build build -j 2 --target optswitch_bench bench_generate bench_profile_op bench_floor bench_bare_window \
  bench_damage_probe optswitch-cli optswitch >/dev/null

# A virtual display of our own that never resets (a reset after each window's last client would be
# paid by every start), with a session bus, as a desktop has: every window starts the same way.
source tests/xvfb_display.sh
start_xvfb
trap stop_xvfb EXIT
dbus-run-session -- build/bench/optswitch_bench build/bench-data "$rounds" 2>/dev/null
