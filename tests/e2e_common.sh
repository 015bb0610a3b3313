# SPDX-License-Identifier: MIT
# Sourced by the end-to-end scripts (tests/e2e_*.sh, tests/fault_injection.sh): a work folder of the
# script's own, removed when the script exits; the pass and fail count and the summary that sets
# the exit status; a config.ini written from its options; waiting on and clicking in the window; a
# virtual X display.

# The work folder. Steps a script adds with on_exit run first, in the order added, when it exits.
work=$(mktemp -d)
exit_steps=()
on_exit() { exit_steps+=("$1"); }
run_exit_steps() {
  local step
  for step in "${exit_steps[@]}"; do eval "$step"; done
  rm -rf "$work"
}
trap run_exit_steps EXIT

# The count. A case named by $case_name passes or fails (with what went wrong); check runs a
# command and counts its outcome under NAME, and calls on_check_failure when the script has one
# (say, to keep a screenshot).
passed=0
failed=0
pass() { passed=$((passed + 1)); echo "PASS: $case_name"; }
fail() { failed=$((failed + 1)); echo "FAIL: $case_name: $*"; }
check() { # NAME COMMAND...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "PASS: $name"
  else failed=$((failed + 1)); echo "FAIL: $name"
    if declare -F on_check_failure >/dev/null; then on_check_failure; fi
  fi
}
# Compares two texts; when they differ, shows both and fails.
same_text() { # ACTUAL EXPECTED
  [ "$1" = "$2" ] && return 0
  echo "  expected: $(printf '%q' "$2")"; echo "  actual:   $(printf '%q' "$1")"
  return 1
}
# The last line of every script: the count, and the exit status that ctest reads.
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# A config.ini in FOLDER with the profile root "Profiles\" and one OPTION line per argument
# ("Key,Caption", printf's backslash escapes allowed), every line ending in CR LF.
write_config() { # FOLDER OPTION...
  local folder=$1 option
  shift
  {
    printf 'ROOT="Profiles\\"\r\n'
    for option in "$@"; do printf 'OPTION="%b"\r\n' "$option"; done
  } > "$folder/config.ini"
}

# Waiting on the window and on the files it writes, and clicking in it, with xdotool. Wine is
# slower to show a window and to answer a click: its scripts set window_wait_tenths=150 and
# click_pause=0.3.
window_wait_tenths=100
click_pause=0.2
wait_for_window() { # NAME -> window id on stdout
  local id
  for _ in $(seq "$window_wait_tenths"); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
wait_for_bytes() { # FILE EXPECTED(printf format)
  local expected
  expected=$(printf "$2" | od -An -c)
  for _ in $(seq 50); do
    [ "$(od -An -c "$1" 2>/dev/null)" = "$expected" ] && return 0
    sleep 0.1
  done
  echo "  $1 holds:"; od -c "$1" | sed 's/^/    /'
  return 1
}
click() { # WINDOW X Y (in the window's client area)
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep "$click_pause"
}

# A virtual X display of the script's own, stopped when the script exits.
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_display.sh"
start_display() {
  start_xvfb || exit 1
  on_exit stop_xvfb
}
