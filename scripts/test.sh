#!/usr/bin/env bash
# Builds optswitch and runs every test: the core, the window offscreen and on a virtual X display,
# the program end to end, the save under injected faults; then the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer; then short fuzz runs of the parsers and the save.
# Installs what it needs with apt when missing.
# FUZZ_SECONDS sets the time of each fuzz target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
jobs=$(nproc)

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOPTSWITCH_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure

echo "== fuzz"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
