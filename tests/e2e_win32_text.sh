#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Windows text end to end, under Wine in a Hungarian locale, with the programs' manifest in force
# (their ANSI code page is UTF-8): a ROOT and profile names written in Windows-1250 are listed,
# applied and saved by optswitch-cli.exe and optswitch.exe alike; both find config.ini in
# %APPDATA%\optswitch\ when the user's folder name is outside the ANSI code page ("Łukasz Gábor",
# "陳"); optswitch.exe takes --dir. Each case sets its own LANG; nothing comes from the caller's.
# Usage: e2e_win32_text.sh OPTSWITCH_EXE OPTSWITCH_CLI_EXE WINE_PREFIX_FOLDER
set -u
window_program=$(readlink -f "$1")
cli_program=$(readlink -f "$2")
export WINEPREFIX=$(readlink -f "$3")
source "$(dirname "$0")/e2e_common.sh"
window_wait_tenths=150 click_pause=0.3  # Wine is slower
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset LANG LANGUAGE LC_ALL LC_CTYPE LC_MESSAGES

on_exit 'wineserver -k 2>/dev/null'

source "$(dirname "$0")/wine_locales.sh"
make_locales "$WINEPREFIX/../locales" hu_HU.UTF-8 en_US.UTF-8 || exit 1
start_display
[ -f "$WINEPREFIX/system.reg" ] || { echo "no Wine prefix at $WINEPREFIX (tests/wine_prefix.sh makes one)"; exit 1; }

in_language() { # LANGUAGE COMMAND...: a fresh wineserver in that language
  local language=$1; shift
  wineserver -k 2>/dev/null; wineserver -w 2>/dev/null
  LANG=$language LC_ALL=$language "$@"
}

# Starts PROGRAM in FOLDER with ARGUMENTS, switches the first row off, saves, closes; true when
# the window opened.
save_first_row_off() { # PROGRAM FOLDER [ARGUMENT...]
  local program=$1 folder=$2 pid window; shift 2
  (cd "$folder" && exec wine "$program" "$@" 2>"$work/window-stderr") &
  pid=$!
  window=$(wait_for_window Config)
  if [ -z "$window" ]; then
    kill $pid 2>/dev/null; wait $pid 2>/dev/null
    echo "  no window; standard error:"; sed 's/^/    /' "$work/window-stderr"
    return 1
  fi
  click "$window" 242 80   # "Ki" on the first row
  click "$window" 496 18   # "Mentés"
  sleep 0.5
  xdotool key --window "$window" alt+F4
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  wait $pid 2>/dev/null
  return 0
}

# --- a ROOT and profile names in Windows-1250 -------------------------------------------------
# On the Unix side the names are UTF-8, which Wine shows to Windows programs as those characters.
app="$work/app"
root="$app/Profilok_őű"
mkdir -p "$root/Győző" "$root/Zsófi"
cp "$window_program" "$cli_program" "$app/"
printf 'ROOT="Profilok_\xf5\xfb\\"\r\nOPTION="AutoSave,Automatikus ment\xe9s"\r\nOPTION="Sound,Hang"\r\n' > "$app/config.ini"
printf 'AutoSave="1"\r\nSound="1"\r\n' > "$root/Győző/Győző.PLR"
printf 'AutoSave="1"\r\nSound="0"\r\n' > "$root/Zsófi/Zsófi.PLR"
cli="$app/$(basename "$cli_program")"

in_language hu_HU.UTF-8 wine "$cli" --dir 'C:\nowhere' list >/dev/null 2>&1  # starts the server in the language
# Output to a pipe is in the code page that Windows scripts read it in: here the ANSI code page,
# Windows-1250.
list=$(cd "$app" && LANG=hu_HU.UTF-8 LC_ALL=hu_HU.UTF-8 wine "$cli" list 2>"$work/stderr" | iconv -f CP1250 -t UTF-8 | tr -d '\r')
check "optswitch-cli.exe lists the profiles under a Windows-1250 ROOT" test "$list" = "$(printf 'Győző\nZsófi')"
show=$(cd "$app" && LANG=hu_HU.UTF-8 LC_ALL=hu_HU.UTF-8 wine "$cli" show Zsófi 2>>"$work/stderr" | iconv -f CP1250 -t UTF-8 | tr -d '\r')
check "it shows a profile, captions read in Windows-1250" \
  test "$show" = "$(printf 'AutoSave\ton\tAutomatikus mentés\nSound\toff\tHang')"
(cd "$app" && LANG=hu_HU.UTF-8 LC_ALL=hu_HU.UTF-8 wine "$cli" set Zsófi AutoSave=off 2>>"$work/stderr")
check "it saves one" wait_for_bytes "$root/Zsófi/Zsófi.PLR" 'AutoSave="0"\r\nSound="0"\r\n'
check "with nothing on standard error" test ! -s "$work/stderr"

in_language hu_HU.UTF-8 true
export LANG=hu_HU.UTF-8 LC_ALL=hu_HU.UTF-8
check "optswitch.exe opens under the Windows-1250 ROOT" save_first_row_off "$app/$(basename "$window_program")" "$app"
check "it applied and saved the first profile" wait_for_bytes "$root/Győző/Győző.PLR" 'AutoSave="0"\r\nSound="1"\r\n'
unset LANG LC_ALL

# --- config.ini in %APPDATA%\optswitch\, the user's folder outside the ANSI code page ---------
# Each program is started through cmd, which sets APPDATA in UTF-16 as Windows does.
for user in 'Łukasz Gábor' '陳'; do
  appdata="$WINEPREFIX/drive_c/users/$user/AppData/Roaming"
  mkdir -p "$appdata/optswitch/Profiles/Anna" "$work/bare"
  printf 'ROOT="Profiles\\"\r\nOPTION="AutoSave,Mentés"\r\n' > "$appdata/optswitch/config.ini"
  printf 'AutoSave="1"\r\n' > "$appdata/optswitch/Profiles/Anna/Anna.PLR"
  cp "$window_program" "$cli_program" "$work/bare/"
  in_language en_US.UTF-8 true
  export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8
  list=$(cd "$work/bare" && wine cmd /c "set APPDATA=C:\\users\\$user\\AppData\\Roaming&& $(basename "$cli_program") list" 2>/dev/null | tr -d '\r')
  check "optswitch-cli.exe reads %APPDATA% of \"$user\"" test "$list" = Anna
  (cd "$work/bare" && wine cmd /c "set APPDATA=C:\\users\\$user\\AppData\\Roaming&& start /wait $(basename "$window_program")" 2>/dev/null) &
  pid=$!
  window=$(wait_for_window Config)
  check "optswitch.exe reads %APPDATA% of \"$user\"" test -n "$window"
  if [ -n "$window" ]; then
    click "$window" 242 80
    click "$window" 496 18
    check "and saves there" wait_for_bytes "$appdata/optswitch/Profiles/Anna/Anna.PLR" 'AutoSave="0"\r\n'
    xdotool key --window "$window" alt+F4
  fi
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  rm -rf "$WINEPREFIX/drive_c/users/$user" "$work/bare"
  unset LANG LC_ALL
done

# --- optswitch.exe --dir ------------------------------------------------------------------------
other="$work/other"
mkdir -p "$other/Profiles/Bela"
printf 'ROOT="Profiles"\r\nOPTION="Music,Zene"\r\n' > "$other/config.ini"
printf 'Music="1"\r\n' > "$other/Profiles/Bela/Bela.PLR"
mkdir -p "$work/empty"
in_language en_US.UTF-8 true
export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8
check "optswitch.exe --dir opens that folder's config.ini" save_first_row_off "$window_program" "$work/empty" --dir "$(winepath -w "$other")"
check "and saves its profile (a ROOT without its closing separator)" wait_for_bytes "$other/Profiles/Bela/Bela.PLR" 'Music="0"\r\n'
wine "$window_program" --dir >/dev/null 2>"$work/usage"
check "--dir without a folder is a usage error (status 2)" test $? -eq 2
check "which says so" grep -q -- '--dir needs a folder' "$work/usage"
unset LANG LC_ALL

finish
