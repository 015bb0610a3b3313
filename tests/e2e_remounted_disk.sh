#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End to end: an in-place save killed on a disk that comes back under another device number, as a
# removable disk, a loop device or a network file system may. The program folder, its config.ini
# and a profile with a second name (a hard link, so the save writes in place and keeps a rollback
# journal) lie on a small ext4 image attached to a loop device; the user's state folder lies
# outside it, as a home folder would. optswitch-cli set is killed between two of its writes into
# the profile (strace delivers SIGKILL at a chosen write), leaving a torn profile and its journal.
# The image is then unmounted, detached and attached again under another loop device (the first
# one is kept busy with a dummy image), so that every file on it has another device number. There
# the next show, through either name, and from another state folder too, must put the old bytes
# back; a later set must then stay when the image returns to its first device number and the
# profile is opened from the user's own state folder (no journal outlives the recovery to undo it).
# Usage: e2e_remounted_disk.sh PATH_TO_OPTSWITCH_CLI
# Needs the superuser, loop devices and the right to mount; without them it is skipped (exit 77).
set -u
# The programs run under strace here, where a sanitizer build's leak check cannot work and
# would end them.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "attaching loop devices and mounting need the superuser"
[ -e /dev/loop-control ] || skip "no /dev/loop-control: this system has no loop devices"
for tool in losetup mount umount mountpoint mkfs.ext4 strace; do
  command -v "$tool" >/dev/null || skip "$tool not found (Debian packages mount, util-linux, e2fsprogs, strace)"
done
source "$(dirname "$0")/e2e_common.sh"
chmod 755 "$work"

# Every loop device attached here is detached when the script exits, its mount undone first,
# whatever went wrong.
mnt="$work/mnt"
mkdir -p "$mnt"
attached=()
release_all() {
  mountpoint -q "$mnt" && umount "$mnt"
  local device
  for device in "${attached[@]}"; do [ -n "$device" ] && losetup -d "$device" 2>/dev/null; done
  attached=()
}
on_exit release_all
attach() { # IMAGE [DEVICE] -> $device
  if [ $# -eq 2 ]; then losetup "$2" "$1" && device=$2
  else device=$(losetup --show -f "$1"); fi || return 1
  attached+=("$device")
}
detach() { # DEVICE
  losetup -d "$1" || return 1
  local i
  for i in "${!attached[@]}"; do
    if [ "${attached[$i]}" = "$1" ]; then attached[$i]=""; fi
  done
}
# Stops the script at once: what follows would prove nothing.
abort() { fail "$*"; finish; exit 1; }
case_name="setting up the image"

image="$work/disk.img"
# Room for the program (a sanitizer build is large), its profile, a copy and a journal.
image_mb=$(( $(stat -L -c %s "$1") / 1048576 + 16 ))
dd if=/dev/zero of="$image" bs=1M count="$image_mb" 2>/dev/null
mkfs.ext4 -q -F "$image" || abort "mkfs.ext4 failed"
dd if=/dev/zero of="$work/dummy.img" bs=1M count=1 2>/dev/null
attach "$image" || skip "cannot attach a loop device here"
first=$device
mount "$first" "$mnt" 2>"$work/stderr" || skip "mounting is not permitted here: $(cat "$work/stderr")"

# The program folder on the image: profile P, and profile Q whose file is the same file (a hard
# link). The state folder, where an in-place save keeps its journal under the file's number on
# its disk, is outside the image.
app="$mnt/app"
mkdir -p "$app/Profiles/P" "$app/Profiles/Q"
cp "$(readlink -f "$1")" "$app/optswitch-cli"
cli="$app/optswitch-cli"
write_config "$app" 'A,First' 'B,Second'
file="$app/Profiles/P/P.PLR"
other="$app/Profiles/Q/Q.PLR"
export XDG_STATE_HOME="$work/state"
state="$XDG_STATE_HOME/optswitch"

# 100,000 lines (1.6 MB), so that the save writes the profile in several pieces: A's line is in the
# first piece, B's in the last. The killed save sets both; the later one sets only B, which leaves
# the file as a torn product of the killed save would look: only its journal tells them apart.
{
  printf '; head\nA="0"\n'
  for i in $(seq 100000); do echo "Key$i=\"value\""; done
  printf 'B="0"\n'
} > "$work/old"
sed -e 's/^A="0"$/A="1"/' -e 's/^B="0"$/B="1"/' "$work/old" > "$work/new"
sed -e 's/^B="0"$/B="1"/' "$work/old" > "$work/later"

fresh_profile() {
  cp "$work/old" "$file"
  ln -f "$file" "$other"
}

# Which write of the save is the second one into the profile: a save that is not killed, traced.
fresh_profile
strace -f -y -e trace=write -o "$work/trace" "$cli" set P A=on B=on 2>/dev/null
first_write=$(grep -n "^[0-9]* *write([0-9]*<$file>" "$work/trace" | head -n 1 | cut -d: -f1)
[ -n "$first_write" ] || abort "the traced save wrote nothing into $file (an in-place save was expected)"
cmp -s "$file" "$work/new" || abort "the traced save did not write the expected bytes"

# Attaches the image under DEVICE, or under the first free one, and mounts it.
mount_image() { # [DEVICE]
  attach "$image" "$@" || abort "cannot attach the image${1:+ under $1}"
  mount "$device" "$mnt" || abort "cannot mount $device"
}
unmount_image() {
  umount "$mnt" || abort "cannot unmount the image"
  detach "$device" || abort "cannot detach $device"
}

same_file() { # FILE EXPECTED NAME
  cmp -s "$1" "$2" && return 0
  echo "  $3 holds A and B as: $(grep -E '^[AB]=' "$1" | tr '\n' ' ')"
  return 1
}
journals() { # what is left of the killed save: journals and side files, beside both names and in both state folders
  ls -A "$app/Profiles/P" "$app/Profiles/Q" "$state" "$work/elsewhere/optswitch" 2>/dev/null | grep 'optswitch-'
}

# Each round opens the torn profile under its new device number through one name (Q finds the
# journal in the state folder, by the file's number on its disk; P the copy beside its name), from
# the user's state folder or from another one (another HOME or XDG_STATE_HOME: only the copy beside
# the name is found then), and makes the later set from there too. Back under the first device
# number the profile is opened from the user's own state folder, where the killed save's journal lay.
for round in "Q $XDG_STATE_HOME" "P $XDG_STATE_HOME" "P $work/elsewhere"; do
  read -r via from <<<"$round"
  [ "$from" = "$XDG_STATE_HOME" ] && where="" || where=" (from another state folder)"
  viafile="$app/Profiles/$via/$via.PLR"
  device_first=$(stat -c %d "$file")

  # The save killed at its second write into the profile: the first piece is new, the rest old.
  fresh_profile
  (strace -f -o /dev/null -e trace=write -e inject=write:signal=KILL:when=$((first_write + 1)) \
    "$cli" set P A=on B=on; true) >/dev/null 2>&1
  case_name="a save killed on the image leaves a torn profile and its journal (then opened as $via$where)"
  if cmp -s "$file" "$work/old" || cmp -s "$file" "$work/new"; then abort "the profile is not torn: the kill came too early or too late"
  elif [ -z "$(journals | grep journal)" ]; then abort "no journal was left"
  else pass; fi

  # Away, then back under another device: the device the image had is kept busy meanwhile.
  unmount_image
  attach "$work/dummy.img" "$first" || abort "cannot keep $first busy with a dummy image"
  dummy=$device
  mount_image
  device_second=$(stat -c %d "$file")
  case_name="the image came back under another device number ($device_first, now $device_second)"
  [ "$device_second" != "$device_first" ] && pass || abort "the device number is the same: this run shows nothing"

  case_name="show $via$where on the disk under its new device number puts the old bytes back under both names"
  XDG_STATE_HOME="$from" "$cli" show "$via" >"$work/stdout" 2>"$work/stderr"; status=$?
  expected="optswitch-cli: \"$viafile\" was left half written by an interrupted save; its previous content has been put back"
  if [ $status -ne 0 ]; then fail "status $status: $(cat "$work/stderr")"
  elif ! same_text "$(cat "$work/stderr")" "$expected"; then fail "the message differs"
  elif ! same_text "$(cat "$work/stdout")" "$(printf 'A\toff\tFirst\nB\toff\tSecond')"; then fail "the options shown differ"
  elif ! same_file "$file" "$work/old" P || ! same_file "$other" "$work/old" Q; then fail "the old bytes are not back"
  elif [ -n "$(journals)" ]; then fail "left behind: $(journals | tr '\n' ' ')"
  else pass; fi

  case_name="a later set of B alone$where on the new device number saves"
  XDG_STATE_HOME="$from" "$cli" set P B=on 2>"$work/stderr"; status=$?
  [ $status -eq 0 ] && [ ! -s "$work/stderr" ] && same_file "$other" "$work/later" Q && pass || fail "status $status: $(cat "$work/stderr")"

  # Back under the first device number: nothing may undo the later set.
  unmount_image
  detach "$dummy" || abort "cannot detach the dummy image from $dummy"
  mount_image "$first"
  case_name="back under its first device number ($(stat -c %d "$file")), show $via from the user's state folder leaves the later set in place"
  [ "$(stat -c %d "$file")" = "$device_first" ] || abort "the image did not get its first device number back"
  "$cli" show "$via" >/dev/null 2>"$work/stderr"; status=$?
  if [ $status -ne 0 ] || [ -s "$work/stderr" ]; then fail "status $status: $(cat "$work/stderr")"
  elif ! same_file "$file" "$work/later" P || ! same_file "$other" "$work/later" Q; then fail "the later set was undone"
  elif [ -n "$(journals)" ]; then fail "left behind: $(journals | tr '\n' ' ')"
  else pass; fi
done

finish
