#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The shape of the tree, checked on every test run:
# - operating-system headers and _WIN32 live only in src/core/system/ (the OS layer) and src/win32/
#   (the Windows window); everything else is written on the standard library, the core's own
#   interfaces and Qt;
# - the window logic, optswitch-cli and the views reach the core only through its public headers
#   (src/core/*.h); its private folders (save, system, lines, text) are the core's own;
# - no two private folders of the core include each other both ways.
set -euo pipefail
cd "$(dirname "$0")/.."
failed=0

pattern='#\s*include\s*<(windows\.h|unistd\.h|fcntl\.h|io\.h|sys/[^>]*)>|_WIN32'
hits=$(grep -rnE "$pattern" src --include='*.cpp' --include='*.h' | grep -vE '^src/(core/system|win32)/' || true)
if [ -n "$hits" ]; then
  echo "OS headers or _WIN32 outside src/core/system and src/win32:"
  echo "$hits"
  failed=1
fi

hits=$(grep -rnE '#\s*include\s*"core/(save|system|lines|text)/' src/window src/cli src/qt src/win32 || true)
if [ -n "$hits" ]; then
  echo "The core's private headers included from outside the core (use its public headers, src/core/*.h):"
  echo "$hits"
  failed=1
fi

# Which private folder includes which: a pair that goes both ways is a loop.
folders="save system lines text"
for a in $folders; do
  for b in $folders; do
    [ "$a" \< "$b" ] || continue
    if grep -rqE "#\s*include\s*\"core/$b/" "src/core/$a" && grep -rqE "#\s*include\s*\"core/$a/" "src/core/$b"; then
      echo "src/core/$a and src/core/$b include each other:"
      grep -rnE "#\s*include\s*\"core/$b/" "src/core/$a" || true
      grep -rnE "#\s*include\s*\"core/$a/" "src/core/$b" || true
      failed=1
    fi
  done
done

exit $failed
