#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine: quietly, in the Wine prefix named by WINEPREFIX (the test
# command makes a fresh one in the build folder), without the Mono and Gecko installers.
# Usage: wine_run.sh PROGRAM.exe ARGUMENTS...
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
: "${WINEPREFIX:?WINEPREFIX names the Wine prefix to run in}"
export WINEPREFIX
exec wine "$@"
