#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End to end on Windows' side: the cross-built optswitch.exe alone in a folder with its config.ini and
# profiles, run under Wine on a virtual X display (Xvfb), driven by real X events (xdotool) and
# checked through the bytes it writes and the window's geometry.
# Wine runs in the private prefix that tests/wine_prefix.sh made, with one wineserver kept for the run.
# win32_tips_probe.exe reports the window's tips; win32_window_driver.exe plays another program.
# Usage: e2e_win32_window.sh PATH_TO_OPTSWITCH_EXE WINE_PREFIX_FOLDER PATH_TO_WIN32_TIPS_PROBE_EXE [SCREENSHOT [PATH_TO_WIN32_WINDOW_DRIVER_EXE]]
set -u
program=$(readlink -f "$1")
export WINEPREFIX=$(readlink -f "$2")
tips_probe=$(readlink -f "$3")
screenshot=${4:-}
driver=${5:+$(readlink -f "$5")}
source "$(dirname "$0")/e2e_common.sh"
window_wait_tenths=150 click_pause=0.3  # Wine is slower

export WINEDEBUG=-all
on_exit 'wineserver -k 2>/dev/null'
on_check_failure() { import -window root "$WINEPREFIX/../optswitch-win32-e2e-failure.png" 2>/dev/null; }

start_display

# The prefix that wine_prefix.sh made, and one wineserver for the whole run.
[ -f "$WINEPREFIX/system.reg" ] || { echo "no Wine prefix at $WINEPREFIX (tests/wine_prefix.sh makes one)"; exit 1; }
wineserver -p

# A program folder holding only the program, its config.ini and the profiles.
app="$work/app"
mkdir -p "$app/Profiles/Alpha" "$app/Profiles/Beta" "$app/Profiles/Broken"
cp "$program" "$app/optswitch.exe"
write_config "$app" 'AutoSave,Automatikus ment\xc3\xa9s' 'Sound,Hang' 'Music,Zene'
printf '; Alpha\nAutoSave="1"\nSound="1"\nName="x"' > "$app/Profiles/Alpha/Alpha.PLR"
printf 'AutoSave="0"\r\nSound="0"\r\nMusic="0"\r\n' > "$app/Profiles/Beta/Beta.PLR"

no_window() { # NAME: true when no window of that name is shown
  [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]
}

ended() { # PID
  ! kill -0 "$1" 2>/dev/null || [[ $(ps -o stat= -p "$1" 2>/dev/null) == Z* ]]
}

wait_until_ended() { # PID
  for _ in $(seq 100); do ended "$1" && return 0; sleep 0.1; done
  return 1
}

wait_for_no_window() { # NAME
  for _ in $(seq 50); do no_window "$1" && return 0; sleep 0.1; done
  return 1
}

dismiss() { # BOX: clicks its OK button, centred near its bottom edge
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
  xdotool mousemove --window "$1" $((WIDTH / 2)) $((HEIGHT - 22)) click 1
  sleep 0.3
}

box_x=100; box_y=18   # the profile box's text field

# The question about clicks that no save has written (captioned with the program's name, like its
# error boxes): KEY answers it, "y" saves, "n" does not, Escape cancels.
answer() { # KEY
  local box
  box=$(wait_for_window optswitch) || return 1
  xdotool mousemove --window "$box" 20 20
  sleep 0.3
  xdotool key "$1"
  sleep 0.5
  wait_for_no_window optswitch
}

# The pixels of the profile box's text field, with the focus elsewhere (on the log list), so that
# neither the caret nor a selection is drawn.
profile_box_pixels() { # WINDOW FILE
  click "$1" $box_x $box_y
  xdotool key End   # no selection either
  click "$1" 200 260
  import -window "$1" -crop 400x17+10+10 +repage -depth 8 "rgb:$2" 2>/dev/null
}

(cd "$app" && exec wine ./optswitch.exe 2>"$work/stderr") &
app_pid=$!
window=$(wait_for_window Config)
check "the window opens" test -n "$window"

# Wine shows the client area as the X window; a dialog frame at 198, 199 puts it 3 pixels to the
# right and 22 down (a 3-pixel border and a 19-pixel caption).
eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print "x=" $4} /Absolute upper-left Y/ {print "y=" $4}
  /Width:/ {print "width=" $2} /Height:/ {print "height=" $2}')"
check "client area is 553 x 289" test "${width}x${height}" = 553x289
check "the frame opens at 198, 199" test "$x,$y" = 201,221

# Each row's frame is at 10, 10 + 40 n in the scroll box, which lies at 8, 40 with a 2-pixel edge;
# "Be" is at 10, 20 in the frame and "Ki" at 200, 20.
be_x=40; ki_x=242; row0_y=80; row1_y=120; row2_y=160; save_x=496; save_y=18

# The pixels of a row's "Be" caption: greyed when the row is disabled.
be_caption_pixels() { # WINDOW ROW FILE
  import -window "$1" -crop 14x13+47+$((74 + 40 * $2)) +repage -depth 8 "rgb:$3" 2>/dev/null
}

# Alpha has no Music line: that row is disabled, the others are not.
be_caption_pixels "$window" 0 "$work/row0.rgb"
be_caption_pixels "$window" 2 "$work/row2.rgb"
check "a row without a line in the profile is greyed" bash -c "! cmp -s '$work/row0.rgb' '$work/row2.rgb'"

# "Ki" on the first row, then "Mentés": Alpha's AutoSave line becomes off, every other byte stays.
click "$window" $ki_x $row0_y
click "$window" $save_x $save_y
check "Mentés saves the switched row" wait_for_bytes "$app/Profiles/Alpha/Alpha.PLR" '; Alpha\nAutoSave="0"\nSound="1"\nName="x"'

# Picking the entry already shown applies it again: an unsaved click gives way to the file, once
# the user says so.
click "$window" $be_x $row0_y
click "$window" 430 18      # the drop-down arrow
xdotool key Return          # picks the highlighted entry, the one shown
sleep 0.3
check "picking with an unsaved click asks first" answer n
click "$window" $save_x $save_y
check "a pick of the shown entry applies it" wait_for_bytes "$app/Profiles/Alpha/Alpha.PLR" '; Alpha\nAutoSave="0"\nSound="1"\nName="x"'

# The dropped list closes on Esc without a pick: the box shows the entry it showed, and the rows
# keep what they showed, an unsaved click included. The list is gone from the screen at once.
profile_box_pixels "$window" "$work/alpha.rgb"
under_box_pixels() { # FILE: the screen below the profile box, where its dropped list opens
  import -window root -crop 400x60+$((x + 20))+$((y + 30)) +repage -depth 8 "rgb:$1" 2>/dev/null
}
under_box_pixels "$work/closed.rgb"
click "$window" $ki_x $row1_y   # Sound off, not saved
click "$window" 430 18          # the drop-down arrow
xdotool key Down                # highlights Beta
sleep 0.3
under_box_pixels "$work/dropped.rgb"
check "the list drops" bash -c "! cmp -s '$work/closed.rgb' '$work/dropped.rgb'"
xdotool key Escape
sleep 0.3
under_box_pixels "$work/after-escape.rgb"
check "Esc closes the dropped list" cmp -s "$work/closed.rgb" "$work/after-escape.rgb"
profile_box_pixels "$window" "$work/after-escape-box.rgb"
check "  and the box shows the entry it showed" cmp -s "$work/alpha.rgb" "$work/after-escape-box.rgb"
click "$window" $save_x $save_y
check "  and the rows are those of that entry, as they were" wait_for_bytes "$app/Profiles/Alpha/Alpha.PLR" '; Alpha\nAutoSave="0"\nSound="0"\nName="x"'
check "  (Beta is untouched)" wait_for_bytes "$app/Profiles/Beta/Beta.PLR" 'AutoSave="0"\r\nSound="0"\r\nMusic="0"\r\n'

# Enter picks the highlighted entry and closes the list; its rows are shown.
click "$window" 430 18
xdotool key Down Return
sleep 0.3
under_box_pixels "$work/after-return.rgb"
check "Enter closes the dropped list" cmp -s "$work/closed.rgb" "$work/after-return.rgb"
click "$window" $be_x $row2_y
click "$window" $save_x $save_y
check "  and picks the highlighted entry" wait_for_bytes "$app/Profiles/Beta/Beta.PLR" 'AutoSave="0"\r\nSound="0"\r\nMusic="1"\r\n'
click "$window" 430 18
xdotool key Up Return
sleep 0.3
click "$window" $be_x $row1_y   # back to Alpha
click "$window" $save_x $save_y
check "  (back to the first entry)" wait_for_bytes "$app/Profiles/Alpha/Alpha.PLR" '; Alpha\nAutoSave="0"\nSound="1"\nName="x"'
printf 'AutoSave="0"\r\nSound="0"\r\nMusic="0"\r\n' > "$app/Profiles/Beta/Beta.PLR"

# Another profile picked with an unsaved click: Cancel keeps the box on the profile shown, with the
# click; Yes writes the click into the profile shown so far, then shows the one picked.
alpha="$app/Profiles/Alpha/Alpha.PLR"
click "$window" $ki_x $row1_y
click "$window" $box_x $box_y
xdotool key Down
check "switching with an unsaved click asks first" answer Escape
click "$window" $save_x $save_y
check "Cancel keeps the profile and its click" wait_for_bytes "$alpha" '; Alpha\nAutoSave="0"\nSound="0"\nName="x"'
check "  and the one picked is untouched" wait_for_bytes "$app/Profiles/Beta/Beta.PLR" 'AutoSave="0"\r\nSound="0"\r\nMusic="0"\r\n'
click "$window" $be_x $row1_y
click "$window" $box_x $box_y
xdotool key Down
check "switching asks again" answer y
check "Yes writes the click into the profile shown so far" wait_for_bytes "$alpha" '; Alpha\nAutoSave="0"\nSound="1"\nName="x"'
click "$window" $be_x $row2_y
click "$window" $save_x $save_y
check "  and shows the one picked" wait_for_bytes "$app/Profiles/Beta/Beta.PLR" 'AutoSave="0"\r\nSound="0"\r\nMusic="1"\r\n'
click "$window" $box_x $box_y
xdotool key Up
sleep 0.3
check "no error was shown meanwhile" no_window optswitch
printf 'AutoSave="0"\r\nSound="0"\r\nMusic="0"\r\n' > "$app/Profiles/Beta/Beta.PLR"

# Ctrl+C and Ctrl+Insert copy the shown name, and change nothing.
click "$window" $box_x $box_y
printf 'none' | xclip -selection clipboard
xdotool key ctrl+c
sleep 0.3
check "Ctrl+C copies the shown name" test "$(xclip -o -selection clipboard 2>/dev/null)" = Alpha
printf 'none' | xclip -selection clipboard
xdotool key ctrl+Insert
sleep 0.3
check "Ctrl+Insert copies it too" test "$(xclip -o -selection clipboard 2>/dev/null)" = Alpha
profile_box_pixels "$window" "$work/after-copy.rgb"
check "  and the box is as it was" cmp -s "$work/alpha.rgb" "$work/after-copy.rgb"

# The keyboard picks the next profile; typed letters, Backspace and Delete never reach the box.
click "$window" $box_x $box_y
xdotool key Down
sleep 0.3
profile_box_pixels "$window" "$work/beta.rgb"
click "$window" $box_x $box_y
xdotool key End
xdotool type --delay 30 "Alpha"
xdotool key BackSpace Home Delete
sleep 0.3
profile_box_pixels "$window" "$work/typed.rgb"
check "the box shows the picked name" bash -c "! cmp -s '$work/alpha.rgb' '$work/beta.rgb'"
check "typed keys leave the box's text as it was" cmp -s "$work/beta.rgb" "$work/typed.rgb"
# Beta has a Music line: its row is enabled again.
be_caption_pixels "$window" 1 "$work/row1.rgb"
be_caption_pixels "$window" 2 "$work/row2.rgb"
check "the row is enabled for a profile with its line" cmp -s "$work/row1.rgb" "$work/row2.rgb"
click "$window" $be_x $row1_y
click "$window" $save_x $save_y
check "the next profile is picked and saved" wait_for_bytes "$app/Profiles/Beta/Beta.PLR" 'AutoSave="0"\r\nSound="1"\r\nMusic="0"\r\n'
check "the first profile is untouched since" wait_for_bytes "$app/Profiles/Alpha/Alpha.PLR" '; Alpha\nAutoSave="0"\nSound="1"\nName="x"'
check "no error was shown" no_window optswitch

# A profile without its file: the open error, captioned with the application's title; the rows show
# no state and take no click, and a save fails the same way, creating nothing.
click "$window" $box_x $box_y
xdotool key Down
box=$(wait_for_window optswitch)
check "a missing profile file shows an error box titled optswitch" test -n "$box"
[ -n "$box" ] && dismiss "$box"
check "the box is gone once dismissed" wait_for_no_window optswitch
check "the window is still there" test -n "$(xdotool search --onlyvisible --name '^Config$')"
check "the cause is on standard error" grep -q 'Cannot open file ".*Broken.PLR"' "$work/stderr"
click "$window" $save_x $save_y
box=$(wait_for_window optswitch)
check "saving it shows the error again" test -n "$box"
[ -n "$box" ] && dismiss "$box"
check "which is gone once dismissed" wait_for_no_window optswitch
check "and creates nothing" test -z "$(ls -A "$app/Profiles/Broken")"
check "Beta's file is left alone" wait_for_bytes "$app/Profiles/Beta/Beta.PLR" 'AutoSave="0"\r\nSound="1"\r\nMusic="0"\r\n'

# The file comes back (another program writes it and renames it into place) and "Mentés" is pressed
# without a click: the file keeps its own states, none of the profile shown before.
broken="$app/Profiles/Broken/Broken.PLR"
sh -c 'printf "AutoSave=\"1\"\nSound=\"0\"\n" > "$1.new" && mv "$1.new" "$1"' sh "$broken"
click "$window" $save_x $save_y
check "a save after a failed pick writes nothing of another profile" wait_for_bytes "$broken" 'AutoSave="1"\nSound="0"\n'
check "  and shows no error" no_window optswitch

# Another program saves the shown profile by a rename, then in place: the rows follow within a
# second (the new Music line enables its row, which then takes a click), and "Mentés" keeps both
# programs' changes.
sh -c 'printf "AutoSave=\"1\"\r\nSound=\"0\"\r\nMusic=\"0\"\r\n" > "$1.new" && mv "$1.new" "$1"' sh "$broken"
sleep 1
click "$window" $be_x $((row0_y + 80))
sh -c 'printf "AutoSave=\"0\"\nSound=\"0\"\nMusic=\"0\"\n# editor\n" > "$1"' sh "$broken"
sleep 1
click "$window" $save_x $save_y
check "rows follow a rename and an in-place write; the save keeps both changes" \
  wait_for_bytes "$broken" 'AutoSave="0"\nSound="0"\nMusic="1"\n# editor\n'

# Profile folders created and removed while the window is open: the list follows.
mkdir -p "$app/Profiles/Aaa"
printf 'AutoSave="0"\r\n' > "$app/Profiles/Aaa/Aaa.PLR"
sleep 1
click "$window" $box_x $box_y
xdotool key Up Up Up   # from Broken, past Beta and Alpha
sleep 0.3
click "$window" $be_x $row0_y
click "$window" $save_x $save_y
check "a profile folder created is listed first" wait_for_bytes "$app/Profiles/Aaa/Aaa.PLR" 'AutoSave="1"\r\n'
click "$window" $box_x $box_y
xdotool key Down
sleep 0.3
rm -rf "$app/Profiles/Aaa"
sleep 1
click "$window" $box_x $box_y
xdotool key Up         # Alpha is first again: nothing above it
sleep 0.3
click "$window" $save_x $save_y
check "a profile folder removed leaves the list" no_window optswitch
check "  and the first entry is Alpha again" wait_for_bytes "$app/Profiles/Alpha/Alpha.PLR" '; Alpha\nAutoSave="0"\nSound="1"\nName="x"'
box=$(xdotool search --onlyvisible --name '^optswitch$' 2>/dev/null | head -n 1)
[ -n "$box" ] && dismiss "$box"

# Esc in the dropped list after the list changed meanwhile: the box goes back to the profile whose
# rows are shown, wherever the re-list moved its entry, and the save writes its click into it.
click "$window" $box_x $box_y
xdotool key Down                        # Beta
sleep 0.5
click "$window" $be_x $row0_y           # an unsaved click on Beta's rows
click "$window" $box_x $box_y
xdotool key alt+Down
sleep 0.5
mkdir -p "$app/Profiles/Aab"            # listed first: Beta's entry moves down by one
printf 'AutoSave="0"\r\n' > "$app/Profiles/Aab/Aab.PLR"
sleep 1
xdotool key Escape
sleep 0.5
click "$window" $save_x $save_y
check "Esc after a re-list keeps the profile shown: its click is saved into it" \
  wait_for_bytes "$app/Profiles/Beta/Beta.PLR" 'AutoSave="1"\r\nSound="1"\r\nMusic="0"\r\n'
check "  and into no other" wait_for_bytes "$app/Profiles/Alpha/Alpha.PLR" '; Alpha\nAutoSave="0"\nSound="1"\nName="x"'
check "  (Aab is untouched)" wait_for_bytes "$app/Profiles/Aab/Aab.PLR" 'AutoSave="0"\r\n'
check "  and no error was shown" no_window optswitch
rm -rf "$app/Profiles/Aab"
sleep 1
click "$window" $box_x $box_y
xdotool key Up                          # back to Alpha
sleep 0.5

# Opening the list reads it afresh: a profile that appeared where no change notice reaches the
# window (a link in the root whose target folder came into being; the root itself does not change)
# is offered once the list opens, and is picked like any other.
mkdir -p "$work/elsewhere"
ln -s "$work/elsewhere/Zed" "$app/Profiles/Zed"
sleep 1                                 # the root changed: a link to nothing, which is no profile
mkdir -p "$work/elsewhere/Zed"
printf 'AutoSave="0"\r\n' > "$work/elsewhere/Zed/Zed.PLR"
sleep 1
click "$window" $box_x $box_y
xdotool key alt+Down
sleep 0.5
xdotool key Down Down Down Return       # from Alpha, past Beta and Broken
sleep 0.5
click "$window" $be_x $row0_y
click "$window" $save_x $save_y
check "opening the list lists a profile that came without a notice" wait_for_bytes "$work/elsewhere/Zed/Zed.PLR" 'AutoSave="1"\r\n'
check "  and shows no error" no_window optswitch
check "  (Broken is untouched)" wait_for_bytes "$broken" 'AutoSave="0"\nSound="0"\nMusic="1"\n# editor\n'
rm "$app/Profiles/Zed"
click "$window" $box_x $box_y
xdotool key Up Up Up                    # back to Alpha
sleep 0.5

if [ -n "$screenshot" ]; then
  click "$window" $box_x $box_y
  xdotool key Up Up
  sleep 0.5
  import -window root -crop 600x340+180+190 "$screenshot" 2>/dev/null
fi

# Another program holds the shown file's save lock for a few seconds: "Mentés" waits for it, and
# the window answers meanwhile (another program's messages, as the system sends them before it
# calls a window "Not responding"); the save is done once the lock is let go.
if [ -n "$driver" ]; then
  (cd "$app" && exec wine "$driver" hold 'Profiles\Alpha\Alpha.PLR' 4500 >"$work/holder.out" 2>&1) &
  holder=$!
  for _ in $(seq 100); do grep -q held "$work/holder.out" 2>/dev/null && break; sleep 0.1; done
  check "another program holds the lock" grep -q held "$work/holder.out"
  click "$window" $ki_x $row1_y
  click "$window" $save_x $save_y
  (cd "$app" && wine "$driver" answers 1500 >"$work/answers.out" 2>&1)
  check "the window answers while the save waits" test $? -eq 0
  cat "$work/answers.out"
  check "  and the file stays as it was meanwhile" test "$(od -An -c "$alpha")" = "$(printf '; Alpha\nAutoSave="0"\nSound="1"\nName="x"' | od -An -c)"
  wait $holder
  check "the save is done once the lock is let go" wait_for_bytes "$alpha" '; Alpha\nAutoSave="0"\nSound="0"\nName="x"'
  check "  without an error" no_window optswitch
fi

# Closing the window (Alt+F4) with an unsaved click asks first: Cancel keeps it open; No ends the
# program with status 0 and saves nothing.
alpha_before=$(od -An -c "$alpha")
click "$window" $be_x $row0_y
xdotool key --window "$window" alt+F4
check "closing with an unsaved click asks first" answer Escape
check "Cancel keeps the window open" kill -0 $app_pid
xdotool key --window "$window" alt+F4
check "closing asks again" answer n
check "closing the window ends the program" wait_until_ended $app_pid
ended $app_pid || kill $app_pid
wait $app_pid
check "and it exits with status 0" test $? -eq 0
check "closing saves nothing" test "$(od -An -c "$alpha")" = "$alpha_before"

# The keyboard starts in the profile box, and Tab goes through the rows to "Mentés": from the
# box, Tab to the first row (at its checked "Ki"), Left to its "Be", Tab to the second row (the
# third, without a line, is passed over), Tab to the button, and Space saves the one changed line.
printf 'AutoSave="0"\nSound="1"\n' > "$app/Profiles/Alpha/Alpha.PLR"
(cd "$app" && exec wine ./optswitch.exe 2>"$work/stderr") &
app_pid=$!
window=$(wait_for_window Config)
if [ -n "$window" ]; then
  xdotool windowactivate --sync "$window" 2>/dev/null
  sleep 0.5
  xdotool key --delay 200 Tab Left Tab Tab space
  check "Tab from the profile box reaches Mentés after the rows" wait_for_bytes "$app/Profiles/Alpha/Alpha.PLR" 'AutoSave="1"\nSound="1"\n'
  xdotool key --window "$window" alt+F4
fi
wait_until_ended $app_pid || kill $app_pid
wait $app_pid

# A first profile without its file is a failed pick: its error box, then the window opens.
mkdir -p "$app/Profiles/_old"
(cd "$app" && exec wine ./optswitch.exe 2>"$work/stderr") &
app_pid=$!
box=$(wait_for_window optswitch)
check "an unreadable first profile shows the open error box" test -n "$box"
[ -n "$box" ] && dismiss "$box"
window=$(wait_for_window Config)
check "  and the window opens" test -n "$window"
[ -n "$window" ] && xdotool key --window "$window" alt+F4
wait_until_ended $app_pid || kill $app_pid
wait $app_pid
rmdir "$app/Profiles/_old"

# Without config.ini: the "Hiba" box, no window, and status 1 once the box is dismissed.
rm "$app/config.ini"
(cd "$app" && exec wine ./optswitch.exe 2>"$work/stderr") &
app_pid=$!
box=$(wait_for_window Hiba)
check "a missing config.ini shows the Hiba box" test -n "$box"
check "the program waits for the box" kill -0 $app_pid
check "no main window is shown" no_window Config
[ -n "$box" ] && dismiss "$box"
wait_until_ended $app_pid || kill $app_pid
wait $app_pid
status=$?
check "dismissing it ends the program with status 1" test $status -eq 1
check "the cause is printed on standard error" grep -q 'Cannot open file ".*config.ini"' "$work/stderr"
check "the folder holds only what it held" test "$(cd "$app" && ls -A | LC_ALL=C sort | tr '\n' ' ')" = "Profiles optswitch.exe "

# At 144 pixels per inch the window scales itself (it declares itself DPI aware in its manifest):
# the client area grows by half, to 830 x 434.
write_config "$app" 'AutoSave,Automatikus ment\xc3\xa9s'
set_dpi() { # PIXELS_PER_INCH
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
    /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
set_dpi 144
(cd "$app" && exec wine ./optswitch.exe 2>"$work/stderr") &
app_pid=$!
window=$(wait_for_window Config)
check "the window opens at 144 pixels per inch" test -n "$window"
if [ -n "$window" ]; then
  eval "$(xwininfo -id "$window" | awk '/Width:/ {print "width=" $2} /Height:/ {print "height=" $2}')"
  check "its client area is 830 x 434" test "${width}x${height}" = 830x434
  xdotool key --window "$window" alt+F4
fi
wait_until_ended $app_pid || kill $app_pid
wait $app_pid
set_dpi 96

# More rows than the scroll box shows: Tab and Shift+Tab scroll the row they focus into view, so a
# key changes only a row the user sees.
{
  printf 'ROOT="Profiles\\"\r\n'
  for n in 1 2 3 4 5 6 7 8; do printf 'OPTION="O%s,Option %s"\r\n' $n $n; done
} > "$app/config.ini"
rm -rf "$app/Profiles"
mkdir -p "$app/Profiles/Many"
for n in 1 2 3 4 5 6 7 8; do printf 'O%s="0"\r\n' $n; done > "$app/Profiles/Many/Many.PLR"
(cd "$app" && exec wine ./optswitch.exe 2>"$work/stderr") &
app_pid=$!
window=$(wait_for_window Config)
check "the window opens with eight rows" test -n "$window"
if [ -n "$window" ]; then
  xdotool key --window "$window" shift+Tab shift+Tab shift+Tab   # from the profile box, past the log and "Mentés", to the last row
  sleep 0.3
  xdotool key Up                                      # its "Be", by the keyboard
  sleep 0.3
  click "$window" $save_x $save_y
  check "Shift+Tab reaches the last row, out of view" wait_for_bytes "$app/Profiles/Many/Many.PLR" 'O1="0"\r\nO2="0"\r\nO3="0"\r\nO4="0"\r\nO5="0"\r\nO6="0"\r\nO7="0"\r\nO8="1"\r\n'
  # Scrolled to its end, the panel (173 pixels of 330) shows the last row's "Ki" at 203.
  click "$window" $ki_x 203
  click "$window" $save_x $save_y
  check "  and scrolls it into view" wait_for_bytes "$app/Profiles/Many/Many.PLR" 'O1="0"\r\nO2="0"\r\nO3="0"\r\nO4="0"\r\nO5="0"\r\nO6="0"\r\nO7="0"\r\nO8="0"\r\n'
  xdotool key --window "$window" alt+F4
fi
wait_until_ended $app_pid || kill $app_pid
wait $app_pid

# A caption too long for its row: the whole of it, with its "(Key)", is the tip of the row and of its
# two buttons, and shows when the mouse rests on the row's caption, also on a row that is disabled
# (its profile has no line for it); a row whose caption fits has no tip.
long_caption='Zene, hangeffektusok & besz\xc3\xa9d minden p\xc3\xa1ly\xc3\xa1n, a men\xc3\xbckben \xc3\xa9s a vide\xc3\xb3kban is'
tips="$work/tips"
mkdir -p "$tips/Profiles/Alpha"
cp "$program" "$tips/optswitch.exe"
write_config "$tips" 'AutoSave,Automatikus ment\xc3\xa9s' "Music,$long_caption" "Voices,Hangok: $long_caption"
printf 'AutoSave="1"\r\nMusic="0"\r\n' > "$tips/Profiles/Alpha/Alpha.PLR"
(cd "$tips" && exec wine ./optswitch.exe 2>"$work/stderr") &
app_pid=$!
window=$(wait_for_window Config)
check "the window opens with long captions" test -n "$window"
tips_now() { wine "$tips_probe" 2>/dev/null | tr -d '\r'; }
tip_at() { # Y: the tips after the mouse rested on the row caption at Y, past where a long one is cut
  xdotool mousemove --window "$window" 300 "$1"
  sleep 1.5
  tips_now
}
if [ -n "$window" ]; then
  # Per long caption: the frame, its two buttons, and its place in the scroll box for a disabled row.
  check "a long caption is the tip of its row, its buttons' too" \
    same_text "$(tip_at 97)" "$(printf 'tools=8 shown=1 text=%b (Music)' "$long_caption")"
  check "  also on a disabled row" \
    same_text "$(tip_at 137)" "$(printf 'tools=8 shown=1 text=Hangok: %b (Voices)' "$long_caption")"
  check "  and a caption that fits has none" bash -c "[[ '$(tip_at 57)' == 'tools=8 shown=0 '* ]]"
  xdotool key --window "$window" alt+F4
fi
wait_until_ended $app_pid || kill $app_pid
wait $app_pid

# An idle window costs nothing: with a 1,000,000-line profile shown, optswitch.exe looks at no file
# (strace sees no call naming the profile root or anything in it) and takes no more processor time
# over ten seconds than Notepad beside it in the same Wine (twice its ticks and six more, for what
# Wine does in any window's process: the caret blinks in both).
process_ticks() { # PID: the user and system processor time the process took so far, in clock ticks
  sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ print $12 + $13 }'
}
windows_process() { # NAME: the process of this Wine prefix whose command line ends in NAME
  local pid
  for pid in $(pgrep -f -- "$1\$"); do
    tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && { echo "$pid"; return 0; }
  done
  return 1
}
idle="$work/idle"
mkdir -p "$idle/Profiles/Big"
cp "$program" "$idle/optswitch.exe"
write_config "$idle" 'AutoSave,Automatikus ment\xc3\xa9s' 'Sound,Hang' 'Music,Zene'
awk 'BEGIN { printf "AutoSave=\"1\"\r\nSound=\"0\"\r\n"; for (n = 3; n <= 1000000; n++) printf "Line%d=\"0\"\r\n", n }' \
  > "$idle/Profiles/Big/Big.PLR"
(cd "$idle" && exec wine ./optswitch.exe 2>"$work/stderr") &
app_pid=$!
wine notepad &   # Wine's start.exe, which starts Notepad and ends
window=$(wait_for_window Config)
check "the window opens on a 1,000,000-line profile" test -n "$window"
notepad_window=$(wait_for_window '.*Notepad')
notepad_pid=$(windows_process 'notepad.exe')
check "Notepad runs beside it" test -n "$notepad_pid"
# The pointer rests on the first row's "Be": a control that followed it (a button lights up while the
# mouse is on it) would keep Wine asking for the pointer's place many times a second.
[ -n "$window" ] && xdotool mousemove --window "$window" $be_x $row0_y
sleep 3   # past the start-up of both
timeout -s INT 5 strace -f -qq -p $app_pid -e trace=%file,%desc -o "$work/idle.strace" 2>"$work/strace.err"
check "an idle window looks at no file" bash -c "test -f '$work/idle.strace' && test ! -s '$work/strace.err' && ! grep -F '$idle/Profiles' '$work/idle.strace'"
sleep 1
app_before=$(process_ticks $app_pid) notepad_before=$(process_ticks "$notepad_pid")
sleep 10
app_ticks=$(($(process_ticks $app_pid) - app_before)) notepad_ticks=$(($(process_ticks "$notepad_pid") - notepad_before))
echo "  idle for 10 s: optswitch.exe $app_ticks clock ticks, notepad.exe $notepad_ticks"
check "an idle window takes no more processor time than Notepad" test "$app_ticks" -le $((2 * notepad_ticks + 6))
[ -n "$window" ] && xdotool key --window "$window" alt+F4
[ -n "$notepad_window" ] && xdotool key --window "$notepad_window" alt+F4
wait_until_ended $app_pid || kill $app_pid
wait $app_pid
[ -n "$notepad_pid" ] && { wait_until_ended "$notepad_pid" || kill "$notepad_pid"; }

finish
