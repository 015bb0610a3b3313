#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a fresh private Wine prefix at PREFIX for the Windows tests: never the user's ~/.wine, and
# nothing left from an earlier run. No display is needed.
# Usage: wine_prefix.sh PREFIX
set -eu
export WINEPREFIX=$(readlink -f "$1")
export WINEDEBUG=-all
# No Mono or Gecko install prompts.
export WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
env -u DISPLAY wine wineboot --init >/dev/null 2>&1
wineserver -w
test -f "$WINEPREFIX/system.reg"
