#!/usr/bin/env bash
# Builds optswitch and runs every test: the core, the window offscreen, and the program itself
# end to end on a virtual X display. Installs what it needs with apt when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure
