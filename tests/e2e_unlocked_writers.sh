#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End to end: optswitch-cli set against another program that writes the same profile without
# taking the save lock, started at a random moment of that program's write. The other program
# writes a 7 MB profile either in place (cut to nothing, then written back in 1 MB pieces 20 ms
# apart, as many programs save) or as a new file renamed over the old one. Every run must end with
# one of the two orders of the two writes: the set merged into the other program's content, or
# the other program's content written after the set. Never a file cut short, never the other
# program's write undone, never a failed set.
# Usage: e2e_unlocked_writers.sh PATH_TO_OPTSWITCH_CLI [RUNS]
set -u
source "$(dirname "$0")/e2e_common.sh"
app="$work/app"
mkdir -p "$app/Profiles/P"
cp "$(readlink -f "$1")" "$app/optswitch-cli"
cli="$app/optswitch-cli"
runs=${2:-40}
export XDG_STATE_HOME="$work/state"
write_config "$app" 'A,First'
file="$app/Profiles/P/P.PLR"

# The profile: A's value, then 280,000 other lines (7 MB), then the other program's counter.
profile() { # A COUNTER
  printf '; head\r\nA="%s"\r\n' "$1"
  awk 'BEGIN { for (i = 1; i <= 280000; i++) printf "Key%06d=\"value %d\"\r\n", i, i }'
  printf 'Counter="%s"\r\n' "$2"
}
profile 0 0 > "$work/before"
profile 0 1 > "$work/other"  # what the other program writes
profile 1 1 > "$work/merged" # the set merged into it
profile 1 0 > "$work/undone" # the set over the content from before the other program's write

# The other program (tests/unlocked_writer.py): writes $work/other over the profile, in place in
# pieces or by a rename, starting the set at a random moment of its write.
writer_script="$(cd "$(dirname "$0")" && pwd)/unlocked_writer.py"

for mode in in-place rename; do
  case_name="optswitch-cli set against a writer without the lock ($mode, $runs runs)"
  problems=0
  for run in $(seq "$runs"); do
    cp "$work/before" "$file"
    rm -f "$work/started"
    sleep 0.15 # the copy is over: the run starts from a quiet file
    python3 "$writer_script" "$mode" "$work/other" "$file" "$work/started" & writer=$!
    until [ -e "$work/started" ]; do sleep 0.005; done
    sleep "0.$(printf '%03d' $((RANDOM % 200)))"
    "$cli" set P A=on >/dev/null 2>"$work/err"; status=$?
    wait $writer
    if [ $status -ne 0 ]; then
      problems=$((problems + 1)); echo "  run $run: the set failed: $(cat "$work/err")"
    elif cmp -s "$file" "$work/merged" || cmp -s "$file" "$work/other"; then
      :
    elif cmp -s "$file" "$work/before" || cmp -s "$file" "$work/undone"; then
      problems=$((problems + 1)); echo "  run $run: the other program's write was undone"
    else
      problems=$((problems + 1)); echo "  run $run: the file was cut short or mixed ($(wc -l < "$file") lines)"
    fi
  done
  [ $problems -eq 0 ] && pass || fail "$problems of $runs runs went wrong"
done
finish
