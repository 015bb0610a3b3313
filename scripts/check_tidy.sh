#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# clang-tidy with the checks of .clang-tidy over every translation unit of src/ in a build's
# compile_commands.json (the default preset writes one), the headers of src/ included; fails on any
# finding and ends with the count of each check's findings.
# The tests are not in it by default: clang 14 (Debian 12) cannot compile three of them (a lambda
# that captures a structured binding, which C++20 allows and clang has only from 16 on). Give
# FILE_REGEX to look at others: bash scripts/check_tidy.sh build "$PWD/tests/tst_config.cpp"
# Usage: bash scripts/check_tidy.sh [BUILD_FOLDER (default build)] [FILE_REGEX (default: src/)]
# Configure and build first (cmake --preset default && cmake --build --preset default): the window's
# sources include headers that the build generates (the .ui form, the version header).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
files=${2:-"^$PWD/src/"}
database="$build/compile_commands.json"
[ -f "$database" ] || { echo "$database not found: configure with cmake --preset default first"; exit 2; }
runner=$(command -v run-clang-tidy || command -v run-clang-tidy-14 || true)
[ -n "$runner" ] || { echo "run-clang-tidy not found (Debian package clang-tidy)"; exit 2; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# -Wno-error: the build's -Werror is for GCC's warnings, which the build itself reports; clang's
# own compiler warnings are not what this check is about.
status=0
"$runner" -p "$build" -j "$(nproc)" -quiet -header-filter="^$PWD/src/" -extra-arg=-Wno-error "$files" >"$log" 2>&1 ||
  status=$?
# The findings, each once (a header's finding is reported by every file that includes it), without
# the colours that run-clang-tidy asks for.
sed -i 's/\x1b\[[0-9;]*m//g' "$log"
grep -E '^/.*: (warning|error): ' "$log" | sed "s|^$PWD/||" | sort -u >"$log.findings" || true
cat "$log.findings"
count=$(wc -l <"$log.findings")
if [ "$count" -gt 0 ] || [ $status -ne 0 ]; then
  echo "clang-tidy: $count findings"
  grep -oE '\[[a-z]+-[a-zA-Z0-9.,-]+\]$' "$log.findings" | sort | uniq -c | sort -rn
  [ $status -eq 0 ] || { echo "run-clang-tidy failed ($status):"; grep -vE '^(/|[0-9]+ warnings? )' "$log" | tail -n 20; }
  rm -f "$log.findings"
  exit 1
fi
rm -f "$log.findings"
echo "clang-tidy: no findings"
