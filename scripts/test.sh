#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds optswitch and runs every test: the core, the window offscreen and on a virtual X display,
# the program end to end, the save under injected faults; the programs as installed, from the Debian
# package and from the portable folder; then the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer; then the Windows cross build (the core, optswitch-cli
# and the window optswitch.exe), whose tests run under Wine; then short
# fuzz runs of the parsers and the save.
# Installs what it needs with apt when missing. The builds are the presets of CMakePresets.json, with
# warnings as errors.
# Every test must be there: with OPTSWITCH_REQUIRE_ALL_TESTS a test whose tool is missing stops the
# configuration, naming the tool (cmake/tests.cmake), instead of being left out quietly.
# FUZZ_SECONDS sets the time of each fuzz target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
jobs=$(nproc)

# A private runtime folder for the programs under test (Qt and D-Bus want one), made fresh each run.
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

echo "== layout: operating-system headers only in src/core/system and src/win32"
bash scripts/check_layout.sh

echo "== build and test"
cmake --preset default -DOPTSWITCH_WERROR=ON -DOPTSWITCH_REQUIRE_ALL_TESTS=ON >/dev/null
cmake --build build -j "$jobs"
ctest --preset default

echo "== style: clang-format and clang-tidy (.clang-format, .clang-tidy)"
bash scripts/check_format.sh
bash scripts/check_tidy.sh build

echo "== the programs as installed: cmake --install, the .deb (lintian, apt-get), the portable .tar.gz"
bash tests/e2e_install.sh build

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan -DOPTSWITCH_WERROR=ON -DOPTSWITCH_REQUIRE_ALL_TESTS=ON >/dev/null
cmake --build build-asan -j "$jobs"
# Leaks that system libraries keep until exit are not ours to fix: the preset gives LeakSanitizer
# tests/lsan_suppressions.txt, which names them one by one.
ctest --preset asan

echo "== the Windows programs (MinGW-w64 cross compiler): optswitch-cli.exe and optswitch.exe, tested under Wine"
cmake --preset windows-cross -DOPTSWITCH_WERROR=ON -DOPTSWITCH_REQUIRE_ALL_TESTS=ON >/dev/null
cmake --build build-windows -j "$jobs"
# A fresh Wine prefix of the run's own (no ~/.wine needed), one Wine server kept for the whole run
# (a cold start costs most of a second a call), shut down at the end. The test preset wine names
# the same prefix and settings.
export WINEPREFIX="$PWD/build-windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
wine wineboot --init >/dev/null 2>&1
# The preset runs them in the same prefix (WINEPREFIX, WINEDEBUG and WINEDLLOVERRIDES as above).
ctest --preset wine
wineserver -k 2>/dev/null || true
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

echo "== fuzz"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
