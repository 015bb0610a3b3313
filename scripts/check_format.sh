#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The C++ of the tree (src/, tests/, bench/, fuzz/: every tracked .cpp, .h and .c) against
# .clang-format: prints what clang-format would change in each file, as a diff, and fails when
# anything would. With --fix it rewrites the files instead (the formatting commit, or before yours).
# Usage: bash scripts/check_format.sh [--fix] [FOLDER...]
set -euo pipefail
cd "$(dirname "$0")/.."
fix=0
if [ "${1:-}" = --fix ]; then
  fix=1
  shift
fi
[ $# -gt 0 ] || set -- src tests bench fuzz
command -v clang-format >/dev/null || { echo "clang-format not found (Debian package clang-format)"; exit 2; }

mapfile -t files < <(git ls-files -- "$@" | grep -E '\.(cpp|h|c)$')
if [ $fix -eq 1 ]; then
  clang-format --style=file -i "${files[@]}"
  echo "clang-format applied to ${#files[@]} files"
  exit 0
fi

changed_files=0 changed_lines=0
for file in "${files[@]}"; do
  if ! diff=$(clang-format --style=file "$file" | diff -u --label "a/$file" --label "b/$file" "$file" -); then
    echo "$diff"
    changed_files=$((changed_files + 1))
    changed_lines=$((changed_lines + $(grep -c '^-' <<<"$diff") - 1)) # the lines taken out, less the --- line
  fi
done
version=$(clang-format --version | grep -o '[0-9][0-9.]*' | head -n 1)
if [ $changed_files -gt 0 ]; then
  echo "clang-format $version: $changed_lines lines in $changed_files of ${#files[@]} files differ from .clang-format" \
       "(bash scripts/check_format.sh --fix rewrites them)"
  exit 1
fi
echo "clang-format $version: all ${#files[@]} files as .clang-format has them"
