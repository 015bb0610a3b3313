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

# Every suite must be there: one that its tools were missing for would otherwise be left out quietly.
expect_all_tests() { # BUILD_DIR [NAME...]: the suites of a Linux build, or the given ones
  local name missing=0 dir=$1
  shift
  [ $# -gt 0 ] || set -- tst_fields tst_line_list tst_line_breaks tst_line_starts tst_key_index tst_config tst_config_location \
                         tst_profiles tst_profile_set tst_rollback_journal tst_save_faults core_driver tst_window_logic tst_window tst_window_xvfb view_wiring \
                         e2e_window e2e_cli e2e_completion e2e_accessibility fault_injection e2e_saves tst_window_concurrency \
                         tst_text tst_config_input tst_date_time
  for name in "$@"; do
    # -R also lists the fixtures a test needs, so the test is looked for by its own name; grep reads
    # the whole listing (with -q it could stop early, and pipefail would count ctest's SIGPIPE).
    ctest --test-dir "$dir" -N -R "^${name}\$" | grep "Test *#[0-9]*: ${name}\$" >/dev/null || { echo "missing test: $name"; missing=1; }
  done
  return $missing
}

echo "== layout: operating-system headers only in src/core/system and src/win32"
bash scripts/check_layout.sh

echo "== build and test"
cmake --preset default -DOPTSWITCH_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
expect_all_tests build
ctest --test-dir build --output-on-failure

echo "== the programs as installed: cmake --install, the .deb (lintian, apt-get), the portable .tar.gz"
bash tests/e2e_install.sh build

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan -DOPTSWITCH_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
expect_all_tests build-asan
# Leaks that system libraries keep until exit are not ours to fix; the file names them one by one.
LSAN_OPTIONS="suppressions=$PWD/tests/lsan_suppressions.txt:print_suppressions=0" ctest --test-dir build-asan --output-on-failure

echo "== the Windows programs (MinGW-w64 cross compiler): optswitch-cli.exe and optswitch.exe, tested under Wine"
cmake --preset windows-cross -DOPTSWITCH_WERROR=ON >/dev/null
cmake --build build-windows -j "$jobs"
# A fresh Wine prefix of the run's own (no ~/.wine needed), one Wine server kept for the whole run
# (a cold start costs most of a second a call), shut down at the end.
export WINEPREFIX="$PWD/build-windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
wine wineboot --init >/dev/null 2>&1
expect_all_tests build-windows tst_fields tst_line_list tst_line_breaks tst_line_starts tst_key_index tst_config \
                 tst_config_location tst_profiles tst_profile_set tst_rollback_journal tst_save_faults tst_window_logic core_driver e2e_cli \
                 tst_text tst_config_input tst_date_time tst_win32_text_1250 tst_win32_text_1252 e2e_win32_window e2e_win32_text \
                 e2e_windows_zip save_interrupt_windows
ctest --test-dir build-windows --output-on-failure
wineserver -k 2>/dev/null || true
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

echo "== fuzz"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
