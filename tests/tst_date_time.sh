#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The log's time stamps follow the user's Hungarian settings: the short date, then the long time,
# on Linux as the C library's hu_HU locale writes them, on Windows (under Wine) as the regional
# settings do, though the Windows program leaves its C library in the "C" locale. The locale is
# built into a folder of the test's own (LOCPATH), so the machine needs none installed.
# Usage: tst_date_time.sh PATH_TO_DATE_TIME_DRIVER
set -u
driver=$1
source "$(dirname "$0")/e2e_common.sh"
source "$(dirname "$0")/wine_locales.sh"
make_locales "$work/locales" hu_HU.UTF-8 || exit 1
case "$driver" in
  *.exe)
    expected=$'2026. 12. 15. 12:22:51\n2026. 12. 15.'
    actual=$(env LC_ALL=hu_HU.UTF-8 LANG=hu_HU.UTF-8 bash "$(dirname "$0")/wine_run.sh" "$driver" | tr -d '\r') ;;
  *)
    expected=$'2026-12-15 12:22:51\n2026-12-15'
    actual=$(env LC_ALL=hu_HU.UTF-8 "$driver" setlocale) ;;
esac
check "the time stamp in Hungarian" same_text "$actual" "$expected"
finish
