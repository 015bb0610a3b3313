#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Operating-system headers and _WIN32 live only in src/core/system/ (the OS layer) and src/win32/ (the
# Windows window); everything else is written on the standard library, the core's own interfaces and Qt.
set -euo pipefail
cd "$(dirname "$0")/.."
pattern='#\s*include\s*<(windows\.h|unistd\.h|fcntl\.h|io\.h|sys/[^>]*)>|_WIN32'
hits=$(grep -rnE "$pattern" src --include='*.cpp' --include='*.h' | grep -vE '^src/(core/system|win32)/' || true)
if [ -n "$hits" ]; then
  echo "OS headers or _WIN32 outside src/core/system and src/win32:"
  echo "$hits"
  exit 1
fi
