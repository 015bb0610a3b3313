#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End to end: the built program in a folder of its own, on a real X display (Xvfb), driven by
# real X events (xdotool), checked through the files it writes and the window's geometry.
# Usage: e2e_window.sh PATH_TO_OPTSWITCH PATH_TO_X11_CLOSE_WINDOW
set -u
program=$(readlink -f "$1")
close_window=$(readlink -f "$2")
source "$(dirname "$0")/e2e_common.sh"
pids=()
on_exit 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done'
on_check_failure() { DISPLAY=$DISPLAY import -window root "$work/../optswitch-e2e-failure.png" 2>/dev/null; }

# A display of our own.
start_display
export QT_QPA_PLATFORM=xcb
# A per-user configuration folder of the test's own, holding nothing: the user's real one must not count.
export XDG_CONFIG_HOME="$work/config-home"

# A program folder: the binary, its config.ini and two profiles.
app="$work/app"
mkdir -p "$app/Profiles/Alpha" "$app/Profiles/Beta"
cp "$program" "$app/optswitch"
write_config "$app" 'AutoSave,Automatikus ment\xc3\xa9s' 'Sound,Hang'
printf '; Alpha\nAutoSave="1"\nSound="1"\nName="x"' > "$app/Profiles/Alpha/Alpha.PLR"
printf 'AutoSave="0"\r\nSound="0"\r\n' > "$app/Profiles/Beta/Beta.PLR"
# Three names that may show alike: "Zo\u00e9" in UTF-8, and "Zo\u00e9" and "Zo\u00eb" made on Windows.
for name in 'Zo\xc3\xa9' 'Zo\xe9' 'Zo\xeb'; do
  folder="$app/Profiles/$(printf "$name")"
  mkdir -p "$folder"
  printf 'AutoSave="0"\r\nSound="0"\r\n' > "$folder/$(printf "$name").PLR"
done
profile_file() { local name; name=$(printf "$1"); echo "$app/Profiles/$name/$name.PLR"; }
alpha="$app/Profiles/Alpha/Alpha.PLR"

ended() { # PID: true once the process has ended (a zombie counts; it is reaped by wait)
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null)
  [ -z "$state" ] || [[ $state == Z* ]]
}

running() { # PID
  ! ended "$1"
}

wait_until_ended() { # PID
  for _ in $(seq 50); do ended "$1" && return 0; sleep 0.1; done
  return 1
}

"$app/optswitch" 2>"$work/stderr" &
app_pid=$!
pids+=($app_pid)
window=$(wait_for_window Config)
check "the window opens" test -n "$window"

geometry=$(xwininfo -id "$window")
check "client area is 553 x 289" grep -q "Width: 553" <<<"$geometry"
check "client area height" grep -q "Height: 289" <<<"$geometry"
check "opens at 198, 199" grep -q "Absolute upper-left X:  198" <<<"$geometry"

# Row 0 "Ki", then "Mentés": the first profile's AutoSave line becomes off, all else stays.
ki_x=226; be_x=36; row0_y=80; row1_y=120
click "$window" $ki_x $row0_y
click "$window" 496 18
check "Mentés saves the switched row" wait_for_bytes "$app/Profiles/Alpha/Alpha.PLR" '; Alpha\r\nAutoSave="0"\r\nSound="1"\r\nName="x"\r\n'

# The keyboard chooses the next profile; typed letters never reach the box.
click "$window" 100 18
xdotool key Down
sleep 0.3
xdotool type --delay 20 "Alpha"
xdotool key BackSpace
click "$window" $be_x $row1_y
click "$window" 496 18
check "the next profile is chosen and saved" wait_for_bytes "$app/Profiles/Beta/Beta.PLR" 'AutoSave="0"\r\nSound="1"\r\n'
check "the first profile is untouched since" wait_for_bytes "$app/Profiles/Alpha/Alpha.PLR" '; Alpha\r\nAutoSave="0"\r\nSound="1"\r\nName="x"\r\n'
check "no error was shown" test -z "$(xdotool search --onlyvisible --name '^optswitch$' 2>/dev/null)"

pick() { # KEYS...: opens the profile list with its arrow, moves in it with KEYS, picks with Return
  click "$window" 432 18
  sleep 0.3
  for key in "$@"; do xdotool key "$key"; done
  xdotool key Return
  sleep 0.3
}

# The question about clicks that no save has written (captioned with the program's name, like
# its error boxes): KEY answers it: Alt+S Save, Alt+D Discard, Escape Cancel.
answer() { # KEY
  local box
  box=$(wait_for_window optswitch) || return 1
  xdotool mousemove --window "$box" 10 10
  sleep 0.2
  xdotool key "$1"
  sleep 0.3
}

# Picking the profile already shown applies it again: the click that was not saved is dropped
# once the user says so, and the file is read anew.
click "$window" $ki_x $row1_y
check "an unsaved click shows in the title" test -n "$(wait_for_window 'Config \*')"
printf 'AutoSave="0"\nSound="1"\n# new\n' > "$app/Profiles/Beta/Beta.PLR"
pick
check "picking with an unsaved click asks first" answer alt+d
click "$window" 496 18
check "picking the shown profile again drops unsaved clicks on Discard" wait_for_bytes "$app/Profiles/Beta/Beta.PLR" 'AutoSave="0"\r\nSound="1"\r\n# new\r\n'

# The entry picked is the folder written, whatever other entry looks like it.
pick End
click "$window" $be_x $row0_y
click "$window" 496 18
check "the last look-alike entry is the file saved" wait_for_bytes "$(profile_file 'Zo\xeb')" 'AutoSave="1"\r\nSound="0"\r\n'
pick Up
click "$window" $be_x $row1_y
click "$window" 496 18
check "the entry above it is the next file saved" wait_for_bytes "$(profile_file 'Zo\xe9')" 'AutoSave="0"\r\nSound="1"\r\n'
check "  and the UTF-8 name's file is untouched" wait_for_bytes "$(profile_file 'Zo\xc3\xa9')" 'AutoSave="0"\r\nSound="0"\r\n'
check "still no error was shown" test -z "$(xdotool search --onlyvisible --name '^optswitch$' 2>/dev/null)"

# Another profile picked with an unsaved click: Cancel keeps the box on the profile shown, with the
# click; Save writes the click into the profile shown so far, then shows the one picked.
zoe=$(profile_file 'Zo\xe9')
click "$window" $ki_x $row1_y
pick Home
check "switching with an unsaved click asks first" answer Escape
click "$window" 496 18
check "Cancel keeps the profile and its click" wait_for_bytes "$zoe" 'AutoSave="0"\r\nSound="0"\r\n'
check "  and the one picked is untouched" wait_for_bytes "$alpha" '; Alpha\r\nAutoSave="0"\r\nSound="1"\r\nName="x"\r\n'
click "$window" $be_x $row1_y
pick Home
check "switching asks again" answer alt+s
check "Save writes the click into the profile shown so far" wait_for_bytes "$zoe" 'AutoSave="0"\r\nSound="1"\r\n'
check "  and nothing into the one picked" wait_for_bytes "$alpha" '; Alpha\r\nAutoSave="0"\r\nSound="1"\r\nName="x"\r\n'
check "  whose rows are shown then, with no unsaved click" test -n "$(wait_for_window Config)"
click "$window" $be_x $row0_y
click "$window" 496 18
check "  and take its clicks" wait_for_bytes "$alpha" '; Alpha\r\nAutoSave="1"\r\nSound="1"\r\nName="x"\r\n'
check "no error was shown meanwhile" test -z "$(xdotool search --onlyvisible --name '^optswitch$' 2>/dev/null)"

# Another program saves the shown profile while the window is open, in processes of its own: by
# writing a new file and renaming it over the old one, then in place. The rows follow: a line that
# appears enables its row, which then takes a click; "Mentés" keeps both programs' changes.
pick Home
sh -c 'printf "; Alpha\r\nAutoSave=\"1\"\r\n" > "$1.new" && mv "$1.new" "$1"' sh "$alpha"
sleep 1
sh -c 'printf "; Alpha\r\nAutoSave=\"1\"\r\nSound=\"0\"\r\n" > "$1.new" && mv "$1.new" "$1"' sh "$alpha"
sleep 1
click "$window" $be_x $row1_y
sh -c 'printf "; Alpha\nAutoSave=\"0\"\nSound=\"0\"\n# editor\n" > "$1"' sh "$alpha"
sleep 1
click "$window" 496 18
check "rows follow a rename and an in-place write; the save keeps both changes" \
  wait_for_bytes "$alpha" '; Alpha\r\nAutoSave="0"\r\nSound="1"\r\n# editor\r\n'

# Profile folders created and removed while the window is open: the list follows.
mkdir -p "$app/Profiles/Gamma"
printf 'AutoSave="0"\r\nSound="0"\r\n' > "$app/Profiles/Gamma/Gamma.PLR"
sleep 1
pick Home Down Down
click "$window" $be_x $row0_y
click "$window" 496 18
check "a profile folder created is listed in its place" wait_for_bytes "$app/Profiles/Gamma/Gamma.PLR" 'AutoSave="1"\r\nSound="0"\r\n'
rm -rf "$app/Profiles/Beta"
sleep 1
pick Home Down
click "$window" $be_x $row1_y
click "$window" 496 18
check "a profile folder removed leaves the list" wait_for_bytes "$app/Profiles/Gamma/Gamma.PLR" 'AutoSave="1"\r\nSound="1"\r\n'
check "no error was shown by either" test -z "$(xdotool search --onlyvisible --name '^optswitch$' 2>/dev/null)"

# Another program holds the shown file's save lock for a few seconds: "Mentés" waits for it, and
# the window keeps drawing itself meanwhile (unmapped and mapped again, it paints anew); the save
# is done once the lock is let go. The profile box is compared: the focus is on "Mentés".
gamma="$app/Profiles/Gamma/Gamma.PLR"
click "$window" $ki_x $row1_y
click "$window" 496 18
check "a click saved before the wait" wait_for_bytes "$gamma" 'AutoSave="1"\r\nSound="0"\r\n'
import -window "$window" -crop 400x17+10+10 +repage -depth 8 "rgb:$work/before-wait.rgb" 2>/dev/null
flock "$gamma" sleep 4.5 &   # less than the 5 s a holder that writes nothing is waited for
holder=$!
sleep 0.3
click "$window" $be_x $row1_y
click "$window" 496 18
sleep 0.5
xdotool windowunmap --sync "$window"
xdotool windowmap --sync "$window"
sleep 0.5
import -window "$window" -crop 400x17+10+10 +repage -depth 8 "rgb:$work/during-wait.rgb" 2>/dev/null
check "another program still holds the lock" running $holder
check "  and the file is as it was" wait_for_bytes "$gamma" 'AutoSave="1"\r\nSound="0"\r\n'
check "the window paints itself while the save waits" cmp -s "$work/before-wait.rgb" "$work/during-wait.rgb"
wait $holder
check "the save is done once the lock is let go" wait_for_bytes "$gamma" 'AutoSave="1"\r\nSound="1"\r\n'
check "  without an error" test -z "$(xdotool search --onlyvisible --name '^optswitch$' 2>/dev/null)"
check "  and the wait is told on standard error" grep -q "Waiting for another program to finish saving \".*Gamma.PLR\"" "$work/stderr"

# Closing with an unsaved click asks first: Cancel keeps the window open, Save writes the click,
# then the window closes.
click "$window" $ki_x $row0_y
"$close_window" "$window"
check "closing with an unsaved click asks first" answer Escape
check "Cancel keeps the window open" running $app_pid
check "  with its unsaved click" test -n "$(wait_for_window 'Config \*')"
"$close_window" "$window"
check "closing asks again" answer alt+s
check "Save writes the click" wait_for_bytes "$gamma" 'AutoSave="0"\r\nSound="1"\r\n'
check "closing the window ends the program" wait_until_ended $app_pid
ended $app_pid || kill $app_pid
wait $app_pid
check "and it exits with status 0" test $? -eq 0

# Without config.ini: the "Hiba" box, and the program ends once it is dismissed.
rm "$app/config.ini"
"$app/optswitch" 2>"$work/stderr" &
app_pid=$!
pids+=($app_pid)
box=$(wait_for_window Hiba)
check "a missing config.ini shows the Hiba box" test -n "$box"
check "the program waits for the box" running $app_pid
check "no main window is shown" test -z "$(xdotool search --onlyvisible --name '^Config$' 2>/dev/null)"
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove --window "$box" $((WIDTH / 2)) $((HEIGHT / 3))
sleep 0.2
xdotool key Return
wait_until_ended $app_pid || kill $app_pid
wait $app_pid
status=$?
check "dismissing it ends the program with a failure status" test $status -eq 1
check "the cause is printed on standard error" grep -q "Cannot open file \".*config.ini\". No such file or directory" "$work/stderr"
check "standard error names both folders looked in" \
  grep -qF "config.ini is in none of these folders: \"$app/\", \"$XDG_CONFIG_HOME/optswitch/\"" "$work/stderr"

# The command line: --help needs no display; a usage error ends the program before any window
# (an unknown word is known to be one only once Qt has taken its own options); --dir names the
# folder; Qt's own options still reach Qt.
help=$(env -u DISPLAY "$app/optswitch" --help 2>&1)
check "--help without a display prints the help" grep -q -- "--dir FOLDER" <<<"$help"
check "  and where config.ini is read from" grep -q "XDG_CONFIG_HOME/optswitch/" <<<"$help"
env -u DISPLAY "$app/optswitch" --dir >/dev/null 2>"$work/stderr"
check "--dir without a folder and without a display: status 2" test $? -eq 2
check "  saying so" grep -q "^optswitch: --dir needs a folder" "$work/stderr"
for arguments in "--bogus" "--dir" "stray-word" "--dir $work --bogus" "-platform offscreen --bogus"; do
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$app/optswitch" $arguments >/dev/null 2>"$work/stderr"
  status=$?
  check "usage error ($arguments) without a display: status 2" test $status -eq 2
  check "  and the usage on standard error" grep -q "optswitch \[--dir FOLDER\]" "$work/stderr"
done
# Without a display the window cannot open: the program says why and ends with status 1 (not a
# crash), with no display set and with one that no server answers.
for display in unset :77; do
  if [ $display = unset ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$app/optswitch" --dir "$work/other" >/dev/null 2>"$work/stderr"
  else
    env -u WAYLAND_DISPLAY QT_QPA_PLATFORM= DISPLAY=$display "$app/optswitch" --dir "$work/other" >/dev/null 2>"$work/stderr"
  fi
  status=$?
  check "no display ($display): status 1" test $status -eq 1
  check "  saying why" grep -q "^optswitch: cannot open the window: no display" "$work/stderr"
done
env -u DISPLAY "$app/optswitch" --dir "$work" --dir "$work" >/dev/null 2>"$work/stderr"
check "--dir given twice: status 2" test $? -eq 2
check "  saying so" grep -q "^optswitch: --dir is given twice" "$work/stderr"
for arguments in "--bogus" "--dir" "stray-word" "--dir $work --bogus"; do
  "$app/optswitch" $arguments >/dev/null 2>"$work/stderr"
  status=$?
  check "usage error ($arguments): status 2" test $status -eq 2
  check "  and the usage on standard error" grep -q "optswitch \[--dir FOLDER\]" "$work/stderr"
done
mkdir -p "$work/other/Profiles/Solo"
write_config "$work/other" 'Sound,Hang'
printf 'Sound="1"\r\n' > "$work/other/Profiles/Solo/Solo.PLR"
"$app/optswitch" -platform xcb --dir "$work/other" 2>"$work/stderr" &
app_pid=$!
pids+=($app_pid)
window=$(wait_for_window Config)
check "--dir FOLDER (beside Qt's -platform) opens FOLDER's config.ini" test -n "$window"
if [ -n "$window" ]; then
  click "$window" $ki_x $row0_y
  click "$window" 496 18
  check "  and saves into FOLDER's profiles" wait_for_bytes "$work/other/Profiles/Solo/Solo.PLR" 'Sound="0"\r\n'
  "$close_window" "$window"
fi
wait_until_ended $app_pid || kill $app_pid
wait $app_pid

finish
