#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The save under injected faults. Each case saves a real profile file through the program's own
# save code in a process of its own (save_driver), with faults injected by strace or by the
# file system's permissions, and checks what is left on disk.
# After every failure: the file's bytes and inode are unchanged, no temporary file is left beside
# it, and the error names the file and the system's reason. After every success: the bytes are
# exactly what the save writes, the mode bits are kept, and symlinks are still symlinks.
# Usage: fault_injection.sh PATH_TO_SAVE_DRIVER
set -u
source "$(dirname "$0")/e2e_common.sh"
chmod 755 "$work"
on_exit 'umount "$work/small" 2>/dev/null; chmod -R u+w "$work" 2>/dev/null'
driver="$work/save_driver"
cp "$(readlink -f "$1")" "$driver"

# A profile of about 300 KB, so that the save takes several writes.
original="$work/original.PLR"
{
  printf '; profile\r\nA="0"\r\n'
  for i in $(seq 6000); do printf 'Key%05d="some value of the line %d"\n' "$i" "$i"; done
  printf 'B="1"\r\nlast line without a break'
} > "$original"
# What the save writes (A on, B off: those two lines, each with its own break; every other byte
# as it was), spelled out here rather than produced by the code under test.
expected="$work/expected.PLR"
{
  printf '; profile\r\nA="1"\r\n'
  for i in $(seq 6000); do printf 'Key%05d="some value of the line %d"\n' "$i" "$i"; done
  printf 'B="0"\r\nlast line without a break'
} > "$expected"

fresh_folder() { # -> $folder with profile.PLR, a copy of the original
  folder="$work/case$((passed + failed))"
  mkdir -p "$folder"
  chmod 755 "$folder"
  cp "$original" "$folder/profile.PLR"
  file="$folder/profile.PLR"
}

fingerprint() { # PATH -> "hash inode"
  echo "$(sha256sum < "$1" | cut -c1-64) $(stat -L -c %i "$1")"
}

only_entries() { # FOLDER NAMES...: the folder holds exactly these entries
  local folder=$1; shift
  [ "$(ls -A "$folder" | sort | tr '\n' ' ')" = "$(printf '%s\n' "$@" | sort | tr '\n' ' ')" ]
}

expect_failure() { # REASON: the driver failed and left everything as it was
  local reason=$1
  [ "$status" -ne 0 ] || { fail "the save reported success"; return; }
  [ "$(fingerprint "$file")" = "$before" ] || { fail "the file changed"; return; }
  only_entries "$folder" profile.PLR || { fail "left behind: $(ls -A "$folder" | tr '\n' ' ')"; return; }
  grep -qF "$file" "$work/stderr" || { fail "the error does not name the file: $(cat "$work/stderr")"; return; }
  grep -qF "$reason" "$work/stderr" || { fail "the error does not give '$reason': $(cat "$work/stderr")"; return; }
  pass
}

expect_success() { # the driver saved exactly the expected bytes
  [ "$status" -eq 0 ] || { fail "the save failed: $(cat "$work/stderr")"; return; }
  cmp -s "$file" "$expected" || { fail "the saved bytes differ"; return; }
  pass
}

run_traced() { # STRACE_OPTIONS...: runs the driver on $file under strace
  before=$(fingerprint "$file")
  # LeakSanitizer cannot work under ptrace; a sanitizer build still checks everything else.
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" strace -f -o /dev/null "$@" "$driver" "$file" 2>"$work/stderr"
  status=$?
}

# The user's own state folder, where an in-place save keeps its side files when the file's folder
# takes no new file.
state="$work/state"; mkdir -p "$state"; chown nobody "$state"

run_as() { # USER: runs the driver on $file as USER (root ignores permissions)
  before=$(fingerprint "$file")
  setpriv --reuid="$1" --regid="$(id -g "$1")" --clear-groups env XDG_STATE_HOME="$state" "$driver" "$file" 2>"$work/stderr"
  status=$?
}

# Which write calls of a save write the new file (the process may make others), to fail the
# first, a middle and the last of them.
fresh_folder
ours=($(ASAN_OPTIONS=detect_leaks=0 strace -f -y -e trace=write -o /dev/stdout "$driver" "$file" \
        | grep -E '^[0-9]* *write\(' | grep -n 'optswitch-' | cut -d: -f1))
writes=${#ours[@]}
[ "$writes" -ge 3 ] || { echo "expected several writes of the new file, saw $writes"; exit 1; }

for nth in 1 $(((writes + 1) / 2)) "$writes"; do
  when=${ours[$((nth - 1))]}
  case_name="the disk fills at write $nth of $writes"
  fresh_folder; run_traced -e trace=write -e inject=write:error=ENOSPC:when=$when
  expect_failure "No space left on device"
done

case_name="the file size limit is reached"
fresh_folder
before=$(fingerprint "$file")
prlimit --fsize=100000 "$driver" "$file" 2>"$work/stderr"; status=$?
expect_failure "File too large"

case_name="the sync fails"
fresh_folder; run_traced -e trace=fsync,fdatasync -e inject=fsync,fdatasync:error=EIO
expect_failure "Input/output error"

for error in EXDEV EACCES; do
  case_name="the rename fails with $error"
  fresh_folder; run_traced -e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:error=$error
  case $error in EXDEV) reason="Invalid cross-device link" ;; EACCES) reason="Permission denied" ;; esac
  expect_failure "$reason"
done

case_name="killed just before the rename"
fresh_folder; run_traced -e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:signal=KILL
if [ "$status" -eq 0 ]; then fail "the killed save reported success"
elif [ "$(fingerprint "$file")" != "$before" ]; then fail "the file changed"
else
  # The killed process could not remove its temporary file; the next save does.
  "$driver" "$file" 2>"$work/stderr"; status=$?
  if only_entries "$folder" profile.PLR; then expect_success; else fail "left behind: $(ls -A "$folder" | tr '\n' ' ')"; fi
fi

case_name="a read-only file"
fresh_folder; chmod 444 "$file"; run_as root
expect_failure "Permission denied"

case_name="a read-only file, as an ordinary user"
fresh_folder; chown -R nobody "$folder"; chmod 444 "$file"; run_as nobody
expect_failure "Permission denied"

case_name="a file of another user"
fresh_folder; chmod 644 "$file"; run_as nobody
expect_failure "Permission denied"

case_name="a read-only folder with a writable file is written in place"
fresh_folder; chown -R nobody "$folder"; inode=$(stat -c %i "$file"); chmod 555 "$folder"; run_as nobody
chmod 755 "$folder"
expect_success
[ "$(stat -c %i "$file")" = "$inode" ] || fail "the file was replaced, not written in place"

# An in-place save killed at each of its writes, for both reasons to write in place (a second
# name; a folder that takes no new file, whose side files go to the user's state folder): after the
# kill and the next open, the file holds exactly the old or exactly the new bytes, and no journal
# is left. A save that is not killed leaves exactly the new bytes, cut to their length.
in_place_kills() { # REASON
  local reason=$1 all torn=0 seen_old=0 seen_new=0 runner=()
  [ "$reason" = "closed folder" ] && runner=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env XDG_STATE_HOME="$state")
  prepare() {
    fresh_folder
    if [ "$reason" = "second name" ]; then ln -f "$file" "$folder/second.PLR"
    else chown -R nobody "$folder"; chmod 555 "$folder"; fi
  }
  case_name="an in-place save ($reason) is cut to its new length"
  prepare
  "${runner[@]}" "$driver" "$file" 2>"$work/stderr"; status=$?
  expect_success
  # Every write of the save (the side file's and the journal's included), every sync, cut and
  # removal: the save is killed at each of them in turn.
  local calls=0
  for call in write fsync ftruncate unlink; do
    prepare
    all=$(ASAN_OPTIONS=detect_leaks=0 strace -f -e trace=$call -o /dev/stdout "${runner[@]}" "$driver" "$file" 2>/dev/null | grep -cE "^[0-9]* *$call\(")
    for when in $(seq "$all"); do
      calls=$((calls + 1))
      prepare
      (ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e trace=$call -e inject=$call:signal=KILL:when=$when \
        "${runner[@]}" "$driver" "$file") >/dev/null 2>&1
      "${runner[@]}" "$driver" --open "$file" 2>"$work/stderr" || { torn=$((torn + 1)); echo "  $call $when: the open failed: $(cat "$work/stderr")"; }
      if cmp -s "$file" "$original"; then seen_old=$((seen_old + 1))
      elif cmp -s "$file" "$expected"; then seen_new=$((seen_new + 1))
      else torn=$((torn + 1)); echo "  $call $when: the file is neither the old nor the new one"; fi
      if ls -A "$folder" "$state/optswitch" 2>/dev/null | grep -q journal; then torn=$((torn + 1)); echo "  $call $when: a journal is left"; fi
      chmod 755 "$folder"
    done
  done
  case_name="an in-place save ($reason) killed at each of its $calls writes, syncs, cuts and removals leaves the old or the new file ($seen_old old, $seen_new new)"
  [ $torn -eq 0 ] && [ $seen_old -gt 0 ] && [ $seen_new -gt 0 ] && pass || fail "$torn problems"
}
in_place_kills "second name"
in_place_kills "closed folder"

# A successful save is durable: after the rename, the folder that holds the new name is synced.
case_name="the folder is synced after the rename"
fresh_folder
trace=$(ASAN_OPTIONS=detect_leaks=0 strace -f -y -e trace=rename,renameat,renameat2,fsync,fdatasync -o /dev/stdout "$driver" "$file" 2>/dev/null)
if echo "$trace" | sed -n '/rename/,$p' | tail -n +2 | grep -qE "fsync\([0-9]+<$folder/?>\)"; then pass
else fail "no sync of the folder after the rename: $trace"; fi

# Written in place on a disk without room for the longer content (every LF becomes CR LF): the
# room is reserved before a byte is overwritten, so the save fails with the old bytes intact, and
# the file is not left longer either. On a small tmpfs, and on a small ext4 in a loop file.
full_disk_case() { # TYPE MOUNT_COMMAND...
  local type=$1; shift
  case_name="a read-only folder with a writable file on a full $type disk keeps the old bytes"
  mkdir -p "$work/small"
  if ! "$@" "$work/small" 2>/dev/null; then
    fail "cannot mount a small $type file system here (needs the superuser)"
    return
  fi
  # A's value is written bare on 3,000 lines, each of which the save rewrites as A="1": the new
  # content is some 6 KB longer than the old, which the full disk has no room for.
  folder="$work/small/profile"; mkdir -p "$folder"; file="$folder/profile.PLR"
  { for i in $(seq 3000); do printf 'A=0\r\n'; done; cat "$original"; } > "$file"
  dd if=/dev/zero of="$work/small/filler" bs=4k 2>/dev/null  # until the disk is full
  sync
  chown -R nobody "$folder"; chmod 555 "$folder"; run_as nobody
  chmod 755 "$folder"
  expect_failure "No space left on device"
  umount "$work/small"
}
full_disk_case tmpfs mount -t tmpfs -o size=1m,mode=755 tmpfs
dd if=/dev/zero of="$work/ext4.img" bs=1M count=4 2>/dev/null
mkfs.ext4 -q -F "$work/ext4.img" 2>/dev/null
full_disk_case ext4 mount -o loop "$work/ext4.img"
rm -f "$work/ext4.img"

case_name="a read-only folder with a read-only file"
fresh_folder; chown -R nobody "$folder"; chmod 444 "$file"; chmod 555 "$folder"; run_as nobody
chmod 755 "$folder"
expect_failure "Permission denied"

for mode in 600 640 755; do
  case_name="mode $mode is kept"
  fresh_folder; chmod "$mode" "$file"; run_as root
  expect_success
  [ "$(stat -c %a "$file")" = "$mode" ] || fail "mode became $(stat -c %a "$file")"
done

# A save that opened the file, then was slow to lock it while another save replaced the file and
# a third program took the new file's lock to write to it: the slow save must notice that its name
# now leads to another file, lock that one, wait for the holder and keep its change.
case_name="a save whose file was replaced before its lock keeps the new holder's change"
fresh_folder; rm -f "$work/held"
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" strace -f -o /dev/null -e trace=flock \
  -e inject=flock:delay_enter=3000000:when=1 "$driver" "$file" 2>"$work/stderr" &
tracer=$!
opened=0
for _ in $(seq 200); do  # until the save has the old file open (and waits in its first lock call)
  for saver in $(pgrep -P "$tracer"); do
    ls -l "/proc/$saver/fd" 2>/dev/null | grep -qF -- "-> $file" && opened=1
  done
  [ $opened -eq 1 ] && break
  sleep 0.05
done
cp "$file" "$folder/replacement" && mv "$folder/replacement" "$file"
( exec 9>>"$file"; flock 9; touch "$work/held"; sleep 4; printf '\r\nHolder="1"\r\n' >&9 ) &
holder=$!
while [ ! -e "$work/held" ]; do sleep 0.05; done
wait "$tracer"; status=$?
wait "$holder"
if [ $opened -ne 1 ]; then fail "the save never opened the file"
elif [ "$status" -ne 0 ]; then fail "the save failed: $(cat "$work/stderr")"
elif ! grep -q '^Holder="1"' "$file"; then fail "the holder's change was lost"
elif ! grep -q '^A="1"' "$file"; then fail "the slow save's change was lost"
else pass; fi

# The replacement keeps the old file's extended attributes: its ACL and a user attribute.
attributes_of() { # PATH -> the ACL entries and user attributes, one a line
  getfacl -c -p "$1" 2>/dev/null
  getfattr -d -m '^user\.' --absolute-names "$1" 2>/dev/null | grep -v '^#'
}
case_name="an ACL and a user attribute are kept"
fresh_folder; chmod 640 "$file"
setfacl -m u:nobody:rw,g:daemon:r "$file"; setfattr -n user.origin -v "made by hand" "$file"
wanted=$(attributes_of "$file")
run_as root
expect_success
[ "$(attributes_of "$file")" = "$wanted" ] || fail "the attributes became: $(attributes_of "$file")"
echo "$wanted" | grep -q '^user:nobody:rw-$' || fail "the fixture has no ACL: $wanted"

case_name="an ACL inherited from the folder is not added to a file that had none"
fresh_folder; setfacl -d -m u:daemon:rw "$folder"; wanted=$(attributes_of "$file")
run_as root
expect_success
[ "$(attributes_of "$file")" = "$wanted" ] || fail "the attributes became: $(attributes_of "$file")"

# No file system here refuses a user attribute or an ACL (tmpfs takes both on this kernel and has no
# mount option against them), so the refusal is injected into the call that sets them.
echo "note: the refused attributes are injected (fsetxattr fails); no file system at hand refuses them"
case_name="a refused ACL fails the save and keeps the old file"
fresh_folder; setfacl -m u:nobody:rw "$file"
run_traced -e trace=fsetxattr -e inject=fsetxattr:error=EOPNOTSUPP
expect_failure "system.posix_acl_access: Operation not supported"
case_name="a refused user attribute fails the save and keeps the old file"
fresh_folder; setfattr -n user.origin -v "made by hand" "$file"
run_traced -e trace=fsetxattr -e inject=fsetxattr:error=EOPNOTSUPP
expect_failure "user.origin: Operation not supported"
case_name="a file without attributes saves where attributes are refused"
fresh_folder
run_traced -e trace=fsetxattr,setxattr -e inject=fsetxattr,setxattr:error=EOPNOTSUPP
expect_success

symlink_case() { # NAME LINK_SETUP: the link profile.PLR -> ... -> real.PLR
  case_name="saved through a $1 symlink"
  folder="$work/link$((passed + failed))"
  mkdir -p "$folder/data"
  cp "$original" "$folder/data/real.PLR"
  (cd "$folder" && eval "$2")
  file="$folder/profile.PLR"
  run_as root
  [ -L "$file" ] || { fail "the link was replaced by a file"; return; }
  [ "$status" -eq 0 ] || { fail "the save failed: $(cat "$work/stderr")"; return; }
  cmp -s "$folder/data/real.PLR" "$expected" || { fail "the target holds other bytes"; return; }
  [ -z "$(ls -A "$folder/data" | grep -v '^real.PLR$')" ] || { fail "left behind in data/"; return; }
  pass
}
symlink_case relative 'ln -s data/real.PLR profile.PLR'
symlink_case absolute 'ln -s "$PWD/data/real.PLR" profile.PLR'
symlink_case chained 'ln -s data/real.PLR middle.PLR && ln -s middle.PLR profile.PLR'

case_name="a dangling symlink"
folder="$work/dangling"; mkdir -p "$folder"; ln -s missing.PLR "$folder/profile.PLR"; file="$folder/profile.PLR"
"$driver" "$file" 2>"$work/stderr"; status=$?
if [ "$status" -eq 0 ]; then fail "saved through a dangling link"
elif [ ! -L "$file" ] || [ -e "$folder/missing.PLR" ]; then fail "the dangling link was changed"
elif ! grep -qF "No such file or directory" "$work/stderr"; then fail "unexpected error: $(cat "$work/stderr")"
else pass; fi

finish
