#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End to end: a rollback journal planted beside a profile by another user, in a shared folder with
# the sticky bit (world-writable: anyone may add a file, only its owner may remove it). The profile
# belongs to one unprivileged user (the owner, a user ID without an account, so nothing is added
# to the system); the other user is "nobody". Whatever that user writes under the journal's name
# (garbage, a well-formed journal that would turn the profile into that user's text, the bytes of
# the owner's own journal of a killed save), the owner's show and set leave the profile's bytes and
# times as they were, set fails without opening the profile for writing, and both say what the
# file is, where it is and how it can be removed; once it is removed as said, set works again.
# The owner's own journal of a killed save in the same folder is still applied.
# Usage: e2e_planted_journal.sh PATH_TO_OPTSWITCH_CLI
# Needs the superuser, to act as the two users; without it the script is skipped (exit 77).
set -u
# The programs run under strace here, where a sanitizer build's leak check cannot work and
# would end them.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "acting as two other users needs the superuser"
for tool in setpriv strace; do command -v "$tool" >/dev/null || skip "$tool not found (Debian packages util-linux, strace)"; done
getent passwd nobody >/dev/null || skip "no user nobody"
source "$(dirname "$0")/e2e_common.sh"
chmod 755 "$work"

# The owner: the first user and group ID from 4200 on that no account or group has.
owner=4200
while getent passwd "$owner" >/dev/null || getent group "$owner" >/dev/null; do owner=$((owner + 1)); done
attacker=$(id -u nobody)
as_owner() { setpriv --reuid="$owner" --regid="$owner" --clear-groups env XDG_STATE_HOME="$work/home/state" "$@"; }
as_attacker() { setpriv --reuid="$attacker" --regid="$(id -g nobody)" --clear-groups "$@"; }

# The program folder, the superuser's; profile Q in the shared folder. The owner's second name
# for the file (a hard link in a folder of the owner's own) makes every save of it one in place,
# with a journal beside the name saved through and one in the owner's state folder.
app="$work/app"
mkdir -p "$app/Profiles/Q" "$work/home"
cp "$(readlink -f "$1")" "$app/optswitch-cli"
cli="$app/optswitch-cli"
write_config "$app" 'A,First' 'B,Second'
shared="$app/Profiles/Q"
chmod 1777 "$shared"
chown "$owner:$owner" "$work/home"
chmod 700 "$work/home"
file="$shared/Q.PLR"
journal="$shared/.Q.PLR.optswitch-journal"
state="$work/home/state/optswitch"

# 100,000 lines, so that a save writes the profile in several pieces (A's line in the first).
{
  printf '; head\nA="0"\n'
  for i in $(seq 100000); do echo "Key$i=\"value\""; done
  printf 'B="0"\n'
} > "$work/old"
sed -e 's/^A="0"$/A="1"/' -e 's/^B="0"$/B="1"/' "$work/old" > "$work/new"
sed -e 's/^A="0"$/A="1"/' "$work/old" > "$work/a-on"
fresh_profile() {
  rm -f "$file" "$work/home/second.PLR"
  cp "$work/old" "$file"
  chown "$owner:$owner" "$file"
  chmod 644 "$file"
  as_owner ln "$file" "$work/home/second.PLR"
}
leftovers() { ls -A "$shared" "$state" 2>/dev/null | grep 'optswitch-'; }
facts() { stat -c '%i %s %Y.%y %Z.%z' "$file"; }

# The owner's set, traced: its status and message, and every open of the profile for writing.
owner_set() { # KEY=VALUE
  strace -f -o "$work/opens" -e trace=open,openat,openat2,truncate,creat \
    setpriv --reuid="$owner" --regid="$owner" --clear-groups env XDG_STATE_HOME="$work/home/state" \
    "$cli" set Q "$1" 2>"$work/stderr"
  status=$?
}
opened_for_writing() { grep -E "\"$file\".*(O_WRONLY|O_RDWR)|truncate\(\"$file\"|creat\(\"$file\"" "$work/opens"; }

# What the owner is told about a journal of another user: what it is, where, that it was not
# applied, and who may remove it, since in this folder the owner may not.
says_left_alone() { # MESSAGE
  local text=$1 part
  for part in "The rollback journal \"$journal\" was left alone: it belongs to another user" \
    "It was not applied to \"$file\"" "Remove it to save the file again" \
    "only its owner (user ID $attacker) or the superuser may remove it from its folder"; do
    case $text in *"$part"*) ;; *) echo "  the message lacks: $part"; echo "  message: $text"; return 1 ;; esac
  done
}

# The owner's show and set with a journal that nobody planted (its bytes taken from BYTES):
# nothing changes, both say so, the set opens nothing for writing; removed as said, the set works.
planted_case() { # WHAT BYTES
  as_attacker sh -c 'cat > "$1"' _ "$journal" < "$2"
  local before
  before=$(facts)
  cp "$file" "$work/before"

  case_name="$1, planted by another user: show leaves the profile as it is and says what to do"
  as_owner "$cli" show Q >"$work/stdout" 2>"$work/stderr"; status=$?
  if [ $status -ne 0 ]; then fail "status $status: $(cat "$work/stderr")"
  elif ! cmp -s "$file" "$work/before" || [ "$(facts)" != "$before" ]; then fail "the profile changed"
  elif ! says_left_alone "$(cat "$work/stderr")"; then fail "the message does not say it"
  else pass; fi

  case_name="$1, planted by another user: set refuses, without opening the profile for writing"
  owner_set A=on
  if [ $status -ne 1 ]; then fail "status $status: $(cat "$work/stderr")"
  elif ! cmp -s "$file" "$work/before" || [ "$(facts)" != "$before" ]; then fail "the profile changed"
  elif [ -n "$(opened_for_writing)" ]; then fail "the profile was opened for writing: $(opened_for_writing)"
  elif ! says_left_alone "$(cat "$work/stderr")"; then fail "the message does not say it"
  elif [ "$(stat -c %u "$journal" 2>/dev/null)" != "$attacker" ]; then fail "the planted file is gone or changed hands"
  else pass; fi

  case_name="$1: once its owner removes it as the message says, the set works"
  as_owner rm -f "$journal" 2>/dev/null
  [ -e "$journal" ] || { fail "the owner of the profile could remove it after all"; return; }
  as_attacker rm -f "$journal"
  cp "$work/before" "$work/expected"
  sed -i 's/^A="0"$/A="1"/' "$work/expected"
  owner_set A=on
  if [ $status -ne 0 ]; then fail "status $status: $(cat "$work/stderr")"
  elif ! cmp -s "$file" "$work/expected"; then fail "the set did not write A's line alone"
  elif [ -n "$(leftovers)" ]; then fail "left behind: $(leftovers | tr '\n' ' ')"
  # The trace that showed no open for writing above shows this save's (in place: the same file).
  elif ! cmp -s "$work/before" "$work/expected" && [ -z "$(opened_for_writing)" ]; then fail "the trace shows no open for writing"
  else pass; fi
}

# A journal of this program's layout (see rollback_journal.h), whole and with a checksum that
# holds, which would turn a profile of NEW_LENGTH bytes into OLD_CONTENT: every byte is marked as
# one its save changes, and the new content's checksum is one the profile does not have, so the
# profile looks like that save's torn product.
fnv1a() { # FILE -> "LENGTH CHECKSUM" (64-bit FNV-1a, as the journal records them)
  local hash=-3750763034362895579 byte length=0 # 14695981039346656037 as a signed 64-bit number
  for byte in $(od -An -v -tu1 "$1"); do
    hash=$(( (hash ^ byte) * 1099511628211 ))
    length=$((length + 1))
  done
  printf '%016x %016x' "$length" "$hash"
}
crafted_journal() { # RECORDED_PATH OLD_CONTENT NEW_LENGTH
  printf 'optswitch rollback journal 5\n%s\0\0new %016x 0000000000000000\nchanged 0000000000000001\n0000000000000000 ffffffffffffffff\n' "$1" "$3"
  cat "$2"
  printf '\nold %s\n' "$(fnv1a "$2")"
}

fresh_profile
printf 'not a rollback journal\n' > "$work/garbage"
planted_case "a file of garbage under the journal's name" "$work/garbage"

fresh_profile
printf '; head\nA="1"\nB="1"\nEvil="planted"\n' > "$work/evil"
crafted_journal "$file" "$work/evil" "$(stat -c %s "$file")" > "$work/crafted"
planted_case "a well-formed journal that would write that user's text into the profile" "$work/crafted"

# The same bytes, the owner's: applied, which shows that only their owner kept them out above.
case_name="the same well-formed journal, the owner's own, is applied (so only its owner kept it out)"
fresh_profile
cp "$work/crafted" "$journal"; chown "$owner:$owner" "$journal"; chmod 600 "$journal"
as_owner "$cli" show Q >/dev/null 2>"$work/stderr"; status=$?
[ $status -eq 0 ] && cmp -s "$file" "$work/evil" && [ -z "$(leftovers)" ] && pass \
  || fail "status $status, $(grep -c . "$file") lines in the profile: $(cat "$work/stderr")"

# The owner's own save, killed between two of its writes into the profile.
fresh_profile
strace -f -y -e trace=write -o "$work/trace" \
  setpriv --reuid="$owner" --regid="$owner" --clear-groups env XDG_STATE_HOME="$work/home/state" "$cli" set Q A=on B=on 2>/dev/null
first_write=$(grep -n "^[0-9]* *write([0-9]*<$file>" "$work/trace" | head -n 1 | cut -d: -f1)
killed_save() {
  fresh_profile
  (strace -f -o /dev/null -e trace=write -e inject=write:signal=KILL:when=$((first_write + 1)) \
    setpriv --reuid="$owner" --regid="$owner" --clear-groups env XDG_STATE_HOME="$work/home/state" \
    "$cli" set Q A=on B=on; true) >/dev/null 2>&1
  cmp -s "$file" "$work/old" || cmp -s "$file" "$work/new" || [ ! -e "$journal" ] && return 1
  return 0
}

case_name="the owner's own journal of a killed save in the shared folder is applied"
if [ -z "$first_write" ]; then fail "the traced save wrote nothing into the profile"
elif ! killed_save; then fail "the killed save left no torn profile with a journal"
else
  as_owner "$cli" show Q >/dev/null 2>"$work/stderr"; status=$?
  if [ $status -ne 0 ]; then fail "status $status: $(cat "$work/stderr")"
  elif ! same_text "$(cat "$work/stderr")" "optswitch-cli: \"$file\" was left half written by an interrupted save; its previous content has been put back"; then fail "the message differs"
  elif ! cmp -s "$file" "$work/old"; then fail "the old bytes are not back"
  elif [ -n "$(leftovers)" ]; then fail "left behind: $(leftovers | tr '\n' ' ')"
  else pass; fi
fi

# The bytes of that journal, planted by the other user beside the torn profile instead of the
# owner's own journals.
if [ -n "$first_write" ] && killed_save; then
  cp "$journal" "$work/copied"
  rm -f "$journal" "$state"/*.optswitch-*
  planted_case "a copy of the owner's journal of a killed save" "$work/copied"
else
  case_name="a copy of the owner's journal of a killed save"; fail "the killed save left no torn profile with a journal"
fi

finish
