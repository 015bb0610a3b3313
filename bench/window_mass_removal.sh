#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How long the window stops answering when thousands of profile folders leave its root at once,
# with a screen reader's bus (AT-SPI, accessibility always on, a client listening to the window's
# events) and without it.
#
# The built program runs in a folder of its own on Xvfb with one profile "A" and FOLDERS more
# (P00000 ...). Once it is up, every P folder is moved out of the root in one `mv`; 0.2 s later a
# real click on "Be" of the second row goes to the window. The time from the end of the move until
# the window's title shows that click ("Config *") is how long the window did not answer. Each
# round starts the program afresh; the median and the largest of the rounds are printed.
#
# Usage: bench/window_mass_removal.sh PATH_TO_OPTSWITCH [FOLDERS=10000] [ROUNDS=3]
set -u
program=$(readlink -f "$1")
folders=${2:-10000}
rounds=${3:-3}
tests=$(cd "$(dirname "$0")/../tests" && pwd)
source "$tests/e2e_common.sh"
start_display

cat > "$work/round.sh" <<'ROUND'
set -u
app=$1 accessible=$2 result=$3 tests=$4
if [ "$accessible" = 1 ]; then
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  /usr/libexec/at-spi-bus-launcher --launch-immediately & launcher=$!
  sleep 0.5
  # A screen reader's part: a client that listens to every object event and asks the window about
  # the object each names, as Orca does; without one, the bridge has nobody to send events to.
  /usr/bin/python3 -c '
import pyatspi
def heard(event):
    try:
        event.source.name, event.source.childCount
    except Exception:
        pass
pyatspi.Registry.registerEventListener(heard, "object", "window", "focus")
pyatspi.Registry.start()' & reader=$!
  sleep 0.5
fi
export QT_QPA_PLATFORM=xcb
"$app/optswitch" 2>/dev/null & pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Config$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
sleep 1.5 # the start is finished and the root is followed
# Ordered as a user's pointer would: the pointer already over "Be" of the second row.
xdotool mousemove --window "$window" 36 120
sleep 0.2
start=$(date +%s%N)
find "$app/Profiles" -mindepth 1 -maxdepth 1 -name 'P*' -exec mv -t "$app/out" {} +
moved=$(date +%s%N)
sleep 0.2
xdotool click 1
while [ "$(xdotool getwindowname "$window" 2>/dev/null)" != "Config *" ]; do sleep 0.005; done
answered=$(date +%s%N)
# What a screen reader finds in the window afterwards: the entries of the box and of the log.
items=-
if [ "$accessible" = 1 ]; then
  items=$(/usr/bin/python3 "$tests/a11y_tree.py" optswitch | grep -c 'list item')
fi
echo "$(((moved - start) / 1000000)) $(((answered - moved) / 1000000)) $items" > "$result"
kill $pid; wait $pid 2>/dev/null
[ "$accessible" = 1 ] && kill $reader $launcher
exit 0
ROUND

app="$work/app"
one_round() { # ACCESSIBLE -> "MOVE_MS ANSWER_MS" in $work/round.out (no subshell: it would run the exit steps)
  rm -rf "$app"
  mkdir -p "$app/Profiles/A" "$app/out"
  cp "$program" "$app/optswitch"
  write_config "$app" 'AutoSave,a' 'Sound,b' 'Music,c'
  printf 'AutoSave="1"\r\nSound="0"\r\n' > "$app/Profiles/A/A.PLR"
  (cd "$app/Profiles" && seq -f 'P%05g' 0 $((folders - 1)) | xargs -r mkdir)
  if [ "$1" = 1 ]; then
    timeout 300 dbus-run-session -- bash "$work/round.sh" "$app" 1 "$work/round.out" "$tests" > /dev/null 2>&1
  else
    timeout 300 bash "$work/round.sh" "$app" 0 "$work/round.out" "$tests" > /dev/null 2>&1
  fi
}

for accessible in 0 1; do
  answers=()
  for _ in $(seq "$rounds"); do
    one_round $accessible
    read -r move answer items < "$work/round.out"
    answers+=("$answer")
  done
  sorted=($(printf '%s\n' "${answers[@]}" | sort -n))
  echo "accessibility $([ $accessible = 1 ] && echo on || echo off): $folders folders moved out; click answered after (ms): ${answers[*]}; median ${sorted[$((rounds / 2))]}, largest ${sorted[$((rounds - 1))]}; list items through AT-SPI afterwards (box and log): $items"
done
