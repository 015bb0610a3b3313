#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows test program under Wine in the prefix that wine_prefix.sh made, in the language
# given (Wine takes the user's locale from the Unix one, built here with localedef, since a fresh
# machine has none), with one wineserver for the run; its exit status is the program's.
# Usage: run_under_wine.sh PREFIX LANGUAGE PROGRAM [ARGUMENT...]
set -u
export WINEPREFIX=$(readlink -f "$1")
language=$2
shift 2
export WINEDEBUG=-all
source "$(dirname "$0")/wine_locales.sh"
make_locales "$WINEPREFIX/../locales" "$language" || exit 1
wineserver -k 2>/dev/null
wineserver -p
env -u DISPLAY -u LC_CTYPE -u LC_MESSAGES LANG="$language" LC_ALL="$language" wine "$@"
status=$?
wineserver -k
exit $status
