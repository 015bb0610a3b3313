#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End to end on Windows' side: optswitch.exe as the desktop around it sees it, under Wine on a
# virtual X display. win32_window_probe.exe reads the window as the system does (its log list, its
# frame and place, the control with the keyboard), sends it the session's end, reads a message
# box's text, and starts the program as a shortcut does (no console, no standard handles).
# The probe also reads the profile box as accessibility clients do, and times the window's answers
# during a long save.
# Usage: e2e_win32_desktop.sh PATH_TO_OPTSWITCH_EXE WINE_PREFIX_FOLDER PATH_TO_WIN32_WINDOW_PROBE_EXE
set -u
program=$(readlink -f "$1")
export WINEPREFIX=$(readlink -f "$2")
probe=$(readlink -f "$3")
source "$(dirname "$0")/e2e_common.sh"
window_wait_tenths=150 click_pause=0.3 # Wine is slower

export WINEDEBUG=-all
on_exit 'wineserver -k 2>/dev/null'
on_check_failure() { import -window root "$WINEPREFIX/../optswitch-win32-desktop-failure.png" 2>/dev/null; }

start_display
[ -f "$WINEPREFIX/system.reg" ] || { echo "no Wine prefix at $WINEPREFIX (tests/wine_prefix.sh makes one)"; exit 1; }
wineserver -p

app="$work/app"
mkdir -p "$app/Profiles/Alpha" "$app/Profiles/Broken"
cp "$program" "$app/optswitch.exe"
write_config "$app" 'AutoSave,Automatikus ment\xc3\xa9s' 'Sound,Hang' 'Music,Zene'
alpha_bytes='AutoSave="1"\r\nSound="0"\r\nMusic="0"\r\n'
printf "$alpha_bytes" > "$app/Profiles/Alpha/Alpha.PLR"

probe() { (cd "$app" && wine "$probe" "$@" 2>/dev/null | tr -d '\r'); }
no_window() { [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]; }
wait_for_no_window() { for _ in $(seq 50); do no_window "$1" && return 0; sleep 0.1; done; return 1; }
ended() { ! kill -0 "$1" 2>/dev/null || [[ $(ps -o stat= -p "$1" 2>/dev/null) == Z* ]]; }
wait_until_ended() { for _ in $(seq 100); do ended "$1" && return 0; sleep 0.1; done; return 1; }
answer() { # KEY: answers the question about unsaved clicks ("y", "n", Escape)
  local box
  box=$(wait_for_window optswitch) || return 1
  xdotool mousemove --window "$box" 20 20
  sleep 0.3
  xdotool key "$1"
  sleep 0.5
  wait_for_no_window optswitch
}
wait_for_line() { # FILE TEXT: until FILE has a line starting with TEXT
  for _ in $(seq 150); do grep -q "^$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
# Whether the log list shows its newest line: "count=N top=T rows=R" with T + R >= N.
newest_log_line_in_view() {
  local count top rows
  eval "$(probe log | sed -n 's/^count=\([0-9]*\) top=\([0-9]*\) rows=\([0-9]*\)$/count=\1 top=\2 rows=\3/p')"
  echo "  log: ${count:-?} lines, from line ${top:-?}, ${rows:-?} in view"
  [ -n "${count:-}" ] && [ "$count" -gt "$rows" ] && [ $((top + rows)) -ge "$count" ]
}

(cd "$app" && exec wine ./optswitch.exe 2>"$work/stderr") &
app_pid=$!
window=$(wait_for_window Config)
check "the window opens" test -n "$window"
be_x=40; ki_x=242; row0_y=80; row1_y=120; save_x=496; save_y=18; box_x=100; box_y=18

# The log shows its newest line: the start-up's five lines overfill the list, and a save's line
# after them is scrolled to as well.
check "the log shows its newest line after the start-up" newest_log_line_in_view
click "$window" $be_x $row1_y
click "$window" $save_x $save_y
check "  and after a save" newest_log_line_in_view
printf "$alpha_bytes" > "$app/Profiles/Alpha/Alpha.PLR"

# Tab enters each row at its checked button, as a radio group is entered: Alpha's AutoSave is on,
# its Sound off.
focus_text() { probe focus | sed -n 's/.* text=//p'; }
sleep 1 # the file put back is shown
click "$window" $box_x $box_y
xdotool key Tab
sleep 0.3
check "Tab enters a row at its checked button (Be)" same_text "$(focus_text)" "Be"
xdotool key Tab
sleep 0.3
check "  and the next row at its own (Ki)" same_text "$(focus_text)" "Ki"
xdotool key shift+Tab
sleep 0.3
check "  Shift+Tab too" same_text "$(focus_text)" "Be"

# A screen reader reads the profile box as "Profile", with the entry it shows as its value (the
# system's own object would name it after the entry and give no value).
check "the profile box's accessible name is Profile, its value the entry shown" same_text "$(probe profile-box)" "name=Profile value=Alpha"

# The frame has a minimise button, and stands at its design place where the screen holds it.
check "the window has a minimise button" same_text "$(probe style)" "minimize=1"
check "at 96 pixels per inch it stands at 198, 199" bash -c "[[ '$(probe place)' == window=198,199,* ]]"

# After a message box the keyboard is back on the control that had it: a failed pick's error box,
# dismissed with Enter, leaves the focus in the profile box's field, where the arrow keys go on.
click "$window" $box_x $box_y
xdotool key Down # Broken: no file
box=$(wait_for_window optswitch)
check "a failed pick shows its error box" test -n "$box"
[ -n "$box" ] && { xdotool mousemove --window "$box" 20 20; sleep 0.3; xdotool key Return; }
check "  which Enter dismisses" wait_for_no_window optswitch
sleep 0.5
check "the keyboard is back in the profile box" same_text "$(probe focus)" "class=Edit id=1001 parent=ComboBox text=Broken"
xdotool key Up # back to Alpha, by the keyboard
sleep 0.5
click "$window" $ki_x $row0_y
click "$window" $save_x $save_y
check "  and the arrow keys pick from there" wait_for_bytes "$app/Profiles/Alpha/Alpha.PLR" 'AutoSave="0"\r\nSound="0"\r\nMusic="0"\r\n'
printf "$alpha_bytes" > "$app/Profiles/Alpha/Alpha.PLR"
sleep 1

# The session ends (a logoff): with nothing unsaved the window lets it go at once; with an unsaved
# click it asks as a close does. Cancel holds the session back, No lets it end, and then the
# program ends with it, saving nothing.
check "the session's end with nothing unsaved is let go unasked" same_text "$(probe query-end-session)" "answer=1"
click "$window" $be_x $row1_y
probe query-end-session >"$work/query1" &
check "the session's end with an unsaved click asks first" answer Escape
check "  Cancel holds it back" wait_for_line "$work/query1" "answer=0"
check "  and the window stays" kill -0 $app_pid
probe query-end-session >"$work/query2" &
check "the session's end asks again" answer n
check "  No lets it end" wait_for_line "$work/query2" "answer=1"
probe end-session >/dev/null
check "the program ends with the session" wait_until_ended $app_pid
ended $app_pid || kill $app_pid
wait $app_pid
check "  with status 0" test $? -eq 0
check "  having saved nothing" wait_for_bytes "$app/Profiles/Alpha/Alpha.PLR" "$alpha_bytes"

# A long save (a large profile with a second name, which is written in place, whole, and read
# again) keeps the window answering the system all along: each WM_NULL the probe sends while the
# save runs is answered within a second (Windows calls a window hung after five).
big="$work/big"
mkdir -p "$big/Profiles/Big"
cp "$program" "$big/optswitch.exe"
write_config "$big" 'AutoSave,Automatikus ment\xc3\xa9s' 'Sound,Hang'
big_file="$big/Profiles/Big/Big.PLR"
{ printf 'AutoSave="1"\r\nSound="0"\r\n'; yes 'Filler="a line that the save keeps as it is"' | head -n 9000000; } >"$big_file"
ln "$big_file" "$big/Big.second-name"
(cd "$big" && exec wine ./optswitch.exe 2>"$work/stderr-big") &
app_pid=$!
window=$(wait_for_window Config)
check "the window opens on a $(($(stat -c %s "$big_file") / 1000000)) MB profile" test -n "$window"
click "$window" $ki_x $row0_y
answered=$(cd "$big" && wine "$probe" save-answering 60000 2>/dev/null | tr -d '\r')
echo "  $answered"
check "a long save keeps the window answering" bash -c "[[ '$answered' == *' unanswered=0 '*' saved=1 '* ]]"
took=$(sed -n 's/.* took=\([0-9]*\)$/\1/p' <<<"$answered")
check "  for the length of a save that takes over a second" test "${took:-0}" -ge 1000
check "  which wrote the click" bash -c "head -c 25 '$big/Big.second-name' | cmp -s - <(printf 'AutoSave=\"0\"\\r\\nSound=\"0\"\\r\\n')"
[ -n "$window" ] && xdotool key --window "$window" alt+F4
wait_until_ended $app_pid || kill $app_pid
wait $app_pid
rm -rf "$big"

# --help, --version and a usage error: on the standard output or error where it leads somewhere
# (a file here); started as from a shortcut, in a message box with the program's name.
(cd "$app" && wine ./optswitch.exe --version >"$work/version" 2>&1)
check "--version prints the version" grep -q '^optswitch [0-9]' "$work/version"
(cd "$app" && wine ./optswitch.exe '/?' >"$work/help" 2>&1)
check "/? prints the help, with status 0" test $? -eq 0
check "  which has the usage" grep -q '^  optswitch --help | --version' "$work/help"
exe=$(winepath -w "$app/optswitch.exe" 2>/dev/null)
for words in "--help:0:usage:" "--bogus:2:optswitch: The following argument was not expected: --bogus"; do
  IFS=: read -r argument status text <<<"$words"
  (cd "$app" && wine "$probe" bare "$exe" "$argument" 2>/dev/null | tr -d '\r' >"$work/bare") &
  box=$(wait_for_window optswitch)
  check "$argument from a shortcut shows a message box" test -n "$box"
  check "  with the text" bash -c "[[ \"\$(cd '$app' && wine '$probe' box-text optswitch | tr -d '\r')\" == 'text=$text'* ]]"
  [ -n "$box" ] && { xdotool mousemove --window "$box" 20 20; sleep 0.3; xdotool key Return; }
  check "  and ends with status $status once it is dismissed" wait_for_line "$work/bare" "status=$status"
done

# Started from a console (a command prompt; the program gets no standard handles of its own), the
# help, the version and a usage error are printed in that console, not in a box.
for words in "--help:0:usage:" "--version:0:optswitch [0-9]" "--bogus:2:optswitch: The following argument was not expected: --bogus"; do
  IFS=: read -r argument status text <<<"$words"
  (cd "$app" && timeout 60 wine "$probe" console "$exe" "$argument" 2>/dev/null | tr -d '\r' >"$work/console")
  check "$argument from a console prints into that console" grep -q "^$text" "$work/console"
  check "  and ends with status $status" grep -qx "status=$status" "$work/console"
  check "  showing no box" no_window optswitch
done

# At 144 pixels per inch the window would run off the right edge of this 1024-pixel screen at its
# design place: it moves onto the work area.
set_dpi() { # PIXELS_PER_INCH
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
    /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
within_work_area() { # "window=L,T,R,B work=L,T,R,B"
  local l t r b wl wt wr wb
  IFS=', ' read -r l t r b wl wt wr wb <<<"$(sed 's/window=//; s/ work=/,/' <<<"$1")"
  echo "  $1"
  [ -n "$wb" ] && [ "$l" -ge "$wl" ] && [ "$t" -ge "$wt" ] && [ "$r" -le "$wr" ] && [ "$b" -le "$wb" ]
}
set_dpi 144
(cd "$app" && exec wine ./optswitch.exe 2>"$work/stderr") &
app_pid=$!
window=$(wait_for_window Config)
check "the window opens at 144 pixels per inch" test -n "$window"
check "  on the work area of its monitor" within_work_area "$(probe place)"
[ -n "$window" ] && xdotool key --window "$window" alt+F4
wait_until_ended $app_pid || kill $app_pid
wait $app_pid
set_dpi 96

finish
