#!/bin/sh
# SPDX-License-Identifier: MIT
# A program (OPTSWITCH_MAN_PROGRAM) as help2man reads it (cmake/man_page.cmake): --version as the
# program prints it; --help too, but for its "usage:" block, which is put in the GNU form that
# help2man makes the SYNOPSIS of ("Usage: FIRST FORM", then "  or:  OTHER FORM" for each other).
# Only the form changes: the words are the program's own.
set -e
if [ "$1" != --help ]; then
  exec "$OPTSWITCH_MAN_PROGRAM" "$@"
fi
help=$("$OPTSWITCH_MAN_PROGRAM" --help)
printf '%s\n' "$help" | awk '
  usage && /^  [^ ]/ { sub(/^  /, ""); print (first ? "Usage: " : "  or:  ") $0; first = 0; next }
  { usage = 0 }
  $0 == "usage:" { usage = 1; first = 1; next }
  { print }'
