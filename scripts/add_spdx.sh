#!/usr/bin/env bash
# Puts the licence identifier on the first line of every source file that lacks it: "// SPDX-License-
# Identifier: MIT" in C++ files, "# SPDX-License-Identifier: MIT" in CMake files and shell scripts
# (after the #! line of a script). Files that already name a licence are left as they are; a file's
# other bytes are not touched. Run once from a clean tree, then review and commit the change.
# Usage: scripts/add_spdx.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tag="SPDX-License-Identifier: MIT"

add_line() { # FILE LINE: LINE as the first line, or the second after a #! line
  local file=$1 line=$2 temporary
  grep -q "SPDX-License-Identifier" "$file" && return 0
  temporary=$(mktemp)
  if head -c 2 "$file" | grep -q '^#!'; then
    { head -n 1 "$file"; printf '%s\n' "$line"; tail -n +2 "$file"; } >"$temporary"
  else
    { printf '%s\n' "$line"; cat "$file"; } >"$temporary"
  fi
  cat "$temporary" >"$file" # keeps the file's mode
  rm -f "$temporary"
  echo "$file"
}

git ls-files -z -- '*.cpp' '*.h' | while IFS= read -r -d '' file; do add_line "$file" "// $tag"; done
git ls-files -z -- '*.cmake' '*CMakeLists.txt' '*.sh' '*.py' '*.bash' '.ci/run' |
  while IFS= read -r -d '' file; do add_line "$file" "# $tag"; done
