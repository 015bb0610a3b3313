#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End to end: saves by the built programs in the situations a single save never meets: two
# optswitch-cli processes saving one profile at the same moment, a FIFO under the profile's name,
# a file of another user saved by the superuser, a file with several names (hard links), and a
# file size limit that standard output or standard error reaches.
# Usage: e2e_saves.sh PATH_TO_OPTSWITCH_CLI PATH_TO_OPTSWITCH [ROUNDS]
set -u
source "$(dirname "$0")/e2e_common.sh"
chmod 755 "$work"
app="$work/app"
mkdir -p "$app/Profiles/P"
cp "$(readlink -f "$1")" "$app/optswitch-cli"
cli="$app/optswitch-cli"
window=$(readlink -f "$2")
rounds=${3:-150}
# The user's state folder, where an in-place save keeps its side files: the script's own.
export XDG_STATE_HOME="$work/state"
state="$XDG_STATE_HOME/optswitch"

write_config "$app" 'A,First' 'B,Second'
file="$app/Profiles/P/P.PLR"

profile() { # A B: a 3,000-line profile with the options A and B set to these values, in CR LF
  printf '; head\r\nA="%s"\r\n' "$1"
  for i in $(seq 3000); do printf 'Key%04d="value %d"\r\n' "$i" "$i"; done
  printf 'B="%s"\r\n; tail\r\n' "$2"
}
profile 0 0 > "$work/p00"
profile 1 1 > "$work/p11"
profile 0 1 > "$work/p01"
profile 1 0 > "$work/p10"

# Two writers, each changing its own option, started together round after round: both succeed and
# both changes are in the file. The values flip every round, so that each save changes bytes.
case_name="two optswitch-cli saves of one profile at the same moment keep both changes ($rounds rounds)"
problems=0
for round in $(seq "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then from=00 to=11 a=on b=on; else from=11 to=00 a=off b=off; fi
  cp "$work/p$from" "$file"
  "$cli" set P A=$a 2>"$work/err1" & first=$!
  "$cli" set P B=$b 2>"$work/err2" & second=$!
  wait $first; status1=$?
  wait $second; status2=$?
  if [ $status1 -ne 0 ] || [ $status2 -ne 0 ]; then
    problems=$((problems + 1)); echo "  round $round: a writer failed: $(cat "$work/err1" "$work/err2")"
  elif ! cmp -s "$file" "$work/p$to"; then
    problems=$((problems + 1)); echo "  round $round: the file is not the one with both changes"
  fi
  leftovers=$(ls -A "$app/Profiles/P" | grep -v '^P.PLR$')
  [ -z "$leftovers" ] || { problems=$((problems + 1)); echo "  round $round: left behind: $leftovers"; }
done
[ $problems -eq 0 ] && pass || fail "$problems of $rounds rounds went wrong"

# A FIFO opened for reading waits for a writer: it is refused at once instead.
case_name="a FIFO under the profile's name is refused without waiting"
rm -f "$file"; mkfifo "$file"
for command in "show P" "set P A=on" "set --dry-run P A=on"; do
  timeout 10 "$cli" $command >/dev/null 2>"$work/stderr"; status=$?
  if [ $status -eq 124 ]; then fail "'$command' hangs"; break; fi
  if [ $status -ne 1 ] || [ "$(cat "$work/stderr")" != "optswitch-cli: Cannot open file \"$file\". Not a regular file" ]; then
    fail "'$command': status $status, $(cat "$work/stderr")"; break
  fi
done
[ $status -eq 1 ] && [ -p "$file" ] && [ "$(ls -A "$app/Profiles/P")" = "P.PLR" ] && pass
rm -f "$file"

# The superuser saving another user's file gives it back to that user, group included.
case_name="a save by the superuser keeps the file's owner and group"
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: $case_name (needs the superuser)"
else
  cp "$work/p00" "$file"
  chown nobody:nogroup "$file"; chmod 640 "$file"
  "$cli" set P A=on 2>"$work/stderr"; status=$?
  if [ $status -ne 0 ]; then fail "the save failed: $(cat "$work/stderr")"
  elif ! cmp -s "$file" "$work/p10"; then fail "the saved bytes differ"
  elif [ "$(stat -c '%U:%G %a' "$file")" != "nobody:nogroup 640" ]; then fail "now $(stat -c '%U:%G %a' "$file")"
  else pass; fi
  chown root:root "$file"
fi

# A file with a second name: a rename would leave the other name on the old content. It is
# written in place instead, so both names show the new content, and its inode stays.
case_name="a file with two names (hard links) is saved under both"
cp "$work/p00" "$file"
ln -f "$file" "$work/other-name.PLR"
inode=$(stat -c %i "$file")
"$cli" set P A=on B=on 2>"$work/stderr"; status=$?
if [ $status -ne 0 ]; then fail "the save failed: $(cat "$work/stderr")"
elif ! cmp -s "$file" "$work/p11"; then fail "the saved bytes differ"
elif ! cmp -s "$work/other-name.PLR" "$work/p11"; then fail "the other name still shows the old content"
elif [ "$(stat -c %i "$file")" != "$inode" ]; then fail "the file was replaced"
elif [ "$(ls -A "$app/Profiles/P")" != "P.PLR" ]; then fail "left behind: $(ls -A "$app/Profiles/P")"
elif [ -n "$(ls -A "$state" 2>/dev/null)" ]; then fail "left in the state folder: $(ls -A "$state")"
else pass; fi
rm -f "$work/other-name.PLR"

# An in-place save killed at any moment: the rollback journal lets the next open put back the old
# content, so after the kill and one open of the file by its OTHER name (another profile, Q, whose
# file is a hard link to P's) the file holds exactly the old or exactly the new bytes, under both
# its names, and no journal is left, neither beside the file nor in the state folder.
other="$app/Profiles/Q/Q.PLR"
mkdir -p "$app/Profiles/Q"
kill_loop() { # SIGNAL ROUNDS
  local signal=$1 rounds=$2 torn=0 old=0 new=0 recovered=0 ms delay
  case_name="an in-place save (hard links) killed with SIG$signal at random moments, then opened by its other name, leaves the old or the new file ($rounds rounds)"
  for round in $(seq "$rounds"); do
    cp "$work/big-old" "$file"
    ln -f "$file" "$other"
    # A shell starts background commands with SIGINT ignored; the save gets it back as a user's
    # program has it.
    env --default-signal=INT "$cli" set P A=on B=on 2>/dev/null & saver=$!
    # The delay is made by the shell itself: a command more to start would put most kills after the end.
    ms=$((RANDOM % (2 * save_ms)))
    printf -v delay '%d.%03d' $((ms / 1000)) $((ms % 1000))
    sleep "$delay"
    kill -s "$signal" $saver 2>/dev/null
    wait $saver 2>/dev/null
    "$cli" show Q > /dev/null 2>"$work/stderr" || { torn=$((torn + 1)); echo "  round $round: show failed: $(cat "$work/stderr")"; continue; }
    grep -q "put back" "$work/stderr" && recovered=$((recovered + 1))
    if cmp -s "$other" "$work/big-old"; then old=$((old + 1))
    elif cmp -s "$other" "$work/big-new"; then new=$((new + 1))
    else torn=$((torn + 1)); echo "  round $round: the file is neither the old nor the new one"; fi
    cmp -s "$file" "$other" || { torn=$((torn + 1)); echo "  round $round: the two names differ"; }
    # A side file of the killed save may stay until the next save, which removes it; a journal
    # never outlives the next open.
    leftovers=$(ls -A "$app/Profiles/P" "$app/Profiles/Q" "$state" 2>/dev/null | grep 'journal')
    [ -z "$leftovers" ] || { torn=$((torn + 1)); echo "  round $round: left behind: $leftovers"; }
  done
  # The last round may have left the old file (A off): a set of A to off would then change
  # nothing and write nothing, so A is turned on, then off, and one of the two saves for sure.
  "$cli" set P A=on 2>/dev/null
  "$cli" set P A=off 2>/dev/null
  leftovers=$(ls -A "$app/Profiles/P" | grep -v '^P.PLR$'; ls -A "$state" 2>/dev/null)
  [ -z "$leftovers" ] || { torn=$((torn + 1)); echo "  left behind after the next save: $leftovers"; }
  echo "  ($old old, $new new, $recovered put back from the journal)"
  [ $torn -eq 0 ] && pass || fail "$torn problems"
}
{
  printf '; head\nA="0"\n'
  for i in $(seq 200000); do echo "Key$i=\"value\""; done
  printf 'B="0"\n'
} > "$work/big-old"
sed -e 's/^A="0"$/A="1"/' -e 's/^B="0"$/B="1"/' "$work/big-old" > "$work/big-new"
# The kills are spread over twice the time a save takes: the fastest of three, since the first one
# also reads the file into the cache and would spread most kills after the save's end.
save_ms=
for try in 1 2 3; do
  cp "$work/big-old" "$file"
  ln -f "$file" "$other"
  start=$(date +%s%N)
  "$cli" set P A=on B=on
  took=$(( ($(date +%s%N) - start) / 1000000 + 1 ))
  [ -n "$save_ms" ] && [ "$save_ms" -le "$took" ] || save_ms=$took
done
echo "  (an in-place save takes about $save_ms ms here)"
cmp -s "$file" "$work/big-new" || echo "  (the in-place save wrote other bytes than expected)"
kill_loop KILL "${KILL_ROUNDS:-25}"
kill_loop INT 10
kill_loop TERM 10
rm -rf "$app/Profiles/Q"

# A save waits for another program's save as long as that one makes progress, and says so after a
# second; a holder that makes none for 5 seconds is stopped or hung, and the save fails clearly.
case_name="a save waits for a long save that is still writing, and says so"
cp "$work/p00" "$file"
side="$app/Profiles/P/.P.PLR.optswitch-Abc123"
flock "$file" bash -c 'for i in $(seq 16); do head -c 100000 /dev/zero >> "$1"; sleep 0.5; done; rm -f "$1"' _ "$side" &
holder=$!
sleep 0.3
"$cli" set P A=on 2>"$work/stderr"; status=$?
wait $holder
if [ $status -ne 0 ]; then fail "the save failed: $(cat "$work/stderr")"
elif ! cmp -s "$file" "$work/p10"; then fail "the saved bytes differ"
elif [ "$(cat "$work/stderr")" != "optswitch-cli: Waiting for another program to finish saving \"$file\" ..." ]; then fail "stderr: $(cat "$work/stderr")"
else pass; fi
case_name="a save gives up on a save that makes no progress"
cp "$work/p00" "$file"
flock "$file" sleep 9 & holder=$!
sleep 0.3
start=$(date +%s)
"$cli" set P A=on 2>"$work/stderr"; status=$?
took=$(( $(date +%s) - start ))
kill $holder 2>/dev/null; wait $holder 2>/dev/null
if [ $status -ne 1 ]; then fail "status $status"
elif [ "$(tail -n 1 "$work/stderr")" != "optswitch-cli: Cannot create file \"$file\". Another program is saving this file" ]; then fail "stderr: $(cat "$work/stderr")"
elif ! cmp -s "$file" "$work/p00"; then fail "the file changed"
elif [ $took -lt 4 ] || [ $took -gt 8 ]; then fail "gave up after $took s"
else pass; fi

# Past the file size limit a write fails with EFBIG, but only if the signal that the system sends
# first is ignored; otherwise the process dies of it. Both programs write more than 1 KB here.
case_name="output past the file size limit does not kill optswitch-cli"
mkdir -p "$app/Profiles/Many"
for i in $(seq 300); do mkdir -p "$app/Profiles/Profile-with-a-long-name-$i"; done
(ulimit -f 1; "$cli" list > "$work/list.out" 2>"$work/stderr"); status=$?
if [ $status -gt 128 ]; then fail "ended by signal $((status - 128))"
elif [ "$(stat -c %s "$work/list.out")" -ne 1024 ]; then fail "wrote $(stat -c %s "$work/list.out") bytes, not up to the limit"
else pass; fi
rm -rf "$app/Profiles/Many" "$app/Profiles/Profile-with-a-long-name-"*

case_name="warnings past the file size limit do not kill optswitch"
cp "$(readlink -f "$2")" "$app/optswitch"
(ulimit -f 1; QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='*.debug=true' timeout 5 "$app/optswitch" > /dev/null 2>"$work/window.err"); status=$?
if [ $status -ne 124 ]; then fail "ended with status $status (signal $((status - 128)) if above 128), not by the timeout"
elif [ "$(stat -c %s "$work/window.err")" -ne 1024 ]; then fail "standard error holds $(stat -c %s "$work/window.err") bytes, not up to the limit"
else pass; fi

finish
