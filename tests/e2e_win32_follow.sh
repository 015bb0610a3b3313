#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows window follows its profile root and shown file whatever comes to stand under their
# names: optswitch.exe under Wine on Xvfb, while this script (another program) swaps the root in
# the ways tools do it; win32_window_driver.exe reads back the window's profile box and log.
# The swaps: a rename pair, a removal and restore, a move away and back, the root a symlink that
# is switched (ln -sfn, mv -T). After each swap the window's rows follow the new file, a later write in place of it is followed,
# and a folder made in the new root is listed; a writer that never pauses is followed while it goes on.
# Usage: e2e_win32_follow.sh PATH_TO_OPTSWITCH_EXE WINE_PREFIX_FOLDER PATH_TO_WIN32_WINDOW_DRIVER_EXE
set -u
program=$(readlink -f "$1")
export WINEPREFIX=$(readlink -f "$2")
driver=$(readlink -f "$3")
source "$(dirname "$0")/e2e_common.sh"
window_wait_tenths=150

export WINEDEBUG=-all
on_exit 'wineserver -k 2>/dev/null'
start_display
[ -f "$WINEPREFIX/system.reg" ] || { echo "no Wine prefix at $WINEPREFIX (tests/wine_prefix.sh makes one)"; exit 1; }
wineserver -p

state() { # KEY -> its number in the window's state
  (cd "$app" && wine "$driver" state 2>/dev/null) | tr -d '\r' | sed -n "s/^$1 //p"
}
wait_for_state() { # KEY VALUE
  for _ in $(seq 60); do
    [ "$(state "$1")" = "$2" ] && return 0
    sleep 0.25
  done
  echo "  $1 is $(state "$1"), not $2"
  return 1
}

# Each story: a set-up, then the swap (run in the program's folder).
stories=(
  "rename pair|mkdir -p Profiles.new/A && printf 'AutoSave=\"0\"\\r\\n' > Profiles.new/A/A.PLR|mv Profiles Profiles.old && mv Profiles.new Profiles"
  "removed and restored|cp -r Profiles saved|rm -rf Profiles && sleep 1 && cp -r saved Profiles"
  "moved away and back|true|mv Profiles away && sleep 1 && printf 'AutoSave=\"1\"\\r\\n' > away/A/A.PLR && sleep 1 && mv away Profiles"
  "root symlink switched|mkdir -p v1 v2/A && mv Profiles/A v1/ && rmdir Profiles && printf 'AutoSave=\"0\"\\r\\n' > v2/A/A.PLR && ln -s v1 Profiles|ln -sfn v2 Profiles.new && mv -T Profiles.new Profiles"
)
for story in "${stories[@]}"; do
  IFS='|' read -r name setup swap <<< "$story"
  app="$work/$(echo "$name" | tr ' ' _)"
  mkdir -p "$app/Profiles/A"
  cp "$program" "$app/optswitch.exe"
  write_config "$app" 'AutoSave,a' 'Sound,b' 'Music,c'
  printf 'AutoSave="1"\r\n' > "$app/Profiles/A/A.PLR"
  (cd "$app" && eval "$setup")
  (cd "$app" && exec wine optswitch.exe >/dev/null 2>&1) &
  pid=$!
  window=$(wait_for_window Config)
  sleep 2 # the window is up and follows its files
  reloads=$(state reloads)
  (cd "$app" && eval "$swap")
  sleep 2 # the window has looked at the swap
  reloads=$(state reloads)
  printf 'AutoSave="0"\r\nSound="1"\r\n' > "$app/Profiles/A/A.PLR"
  check "$name: a write in place of the new file is followed" wait_for_state reloads $((reloads + 1))
  mkdir "$app/Profiles/N"
  check "$name: a folder made in the new root is listed" wait_for_state profiles 2
  [ -n "$window" ] && xdotool windowclose "$window" 2>/dev/null
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done

# A rewrite in place that keeps the size and puts the write time back (as sync tools do) is
# followed: the file's change time moves, though its size and write time do not.
app="$work/quiet"
mkdir -p "$app/Profiles/A"
cp "$program" "$app/optswitch.exe"
write_config "$app" 'AutoSave,a' 'Sound,b' 'Music,c'
printf 'AutoSave="1"\r\n' > "$app/Profiles/A/A.PLR"
touch -d '2020-01-01 12:00' "$app/Profiles/A/A.PLR"
(cd "$app" && exec wine optswitch.exe >/dev/null 2>&1) &
pid=$!
window=$(wait_for_window Config)
sleep 2
reloads=$(state reloads)
touch -r "$app/Profiles/A/A.PLR" "$work/written"
printf 'AutoSave="0"\r\n' > "$app/Profiles/A/A.PLR"
touch -r "$work/written" "$app/Profiles/A/A.PLR"
check "a rewrite that keeps the size and the write time is followed" wait_for_state reloads $((reloads + 1))
[ -n "$window" ] && xdotool windowclose "$window" 2>/dev/null
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# A writer that never pauses (every 20 ms for 4 s, each write another state) is followed while it
# writes, not only once it stops.
app="$work/endless"
mkdir -p "$app/Profiles/A"
cp "$program" "$app/optswitch.exe"
write_config "$app" 'AutoSave,a' 'Sound,b' 'Music,c'
printf 'AutoSave="1"\r\n' > "$app/Profiles/A/A.PLR"
(cd "$app" && exec wine optswitch.exe >/dev/null 2>&1) &
pid=$!
window=$(wait_for_window Config)
sleep 2
before=$(state reloads)
python3 - "$app/Profiles/A/A.PLR" <<'WRITER'
import sys, time
end = time.monotonic() + 4
i = 0
while time.monotonic() < end:
    with open(sys.argv[1], 'wb') as f:
        f.write(b'AutoSave="%d"\r\nSound="%d"\r\nMusic="%d"\r\n' % (i & 1, i >> 1 & 1, i >> 2 & 1))
    i += 1
    time.sleep(0.02)
WRITER
during=$(( $(state reloads) - before ))
case_name="a writer that never pauses is followed while it writes"
if [ "$during" -ge 4 ]; then pass; else fail "$during reloads during 4 s of writes"; fi
[ -n "$window" ] && xdotool windowclose "$window" 2>/dev/null
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

finish
