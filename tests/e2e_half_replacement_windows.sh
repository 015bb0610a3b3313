#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End to end, on Windows (under Wine): a save that was killed between ReplaceFile's two renames
# leaves the old file under its backup name (".NAME.optswitch-XXXXX~"), the new one under its
# temporary name (".NAME.optswitch-XXXXXX") and nothing under NAME. The next run of the real
# optswitch-cli.exe, whatever it does, finishes that replacement under the save lock and goes on:
# the profile is never reported missing, and no side file is left behind.
# Usage: e2e_half_replacement_windows.sh PATH_TO_OPTSWITCH_CLI_EXE
set -u
source "$(dirname "$0")/e2e_common.sh"
app="$work/app"
mkdir -p "$app"
cp "$(readlink -f "$1")" "$app/optswitch-cli.exe"
cli() { bash "$(dirname "$(readlink -f "$0")")/wine_run.sh" "$app/optswitch-cli.exe" "$@"; }
write_config "$app" "Sound,Hang" "Music,Zene"
profile="$app/Profiles/Alpha"

# The state a killed save leaves: old content under the backup name; with `new`, the new content
# under the temporary name that goes with it.
plant() { # new|none
  rm -rf "$app/Profiles"
  mkdir -p "$profile"
  printf 'Sound="0"\r\nMusic="0"\r\n' > "$profile/.Alpha.PLR.optswitch-48213~"
  [ "$1" = new ] && printf 'Sound="1"\r\nMusic="0"\r\n' > "$profile/.Alpha.PLR.optswitch-482137"
  return 0
}
names() { (cd "$profile" && ls -A | tr '\n' ' '); }
bytes() { od -An -c "$profile/Alpha.PLR" 2>/dev/null | tr -s ' \n' ' '; }

# Each case: what is planted, the command, its expected output (the states it read), and the
# profile's bytes afterwards.
run_case() { # NAME PLANTED EXPECTED_STDOUT EXPECTED_BYTES(printf format) COMMAND...
  case_name=$1
  local planted=$2 expected=$3 wanted=$4
  shift 4
  plant "$planted"
  local started=$SECONDS output status
  output=$(cli "$@" 2>"$work/stderr" | tr -d '\r')
  status=${PIPESTATUS[0]}
  local elapsed=$((SECONDS - started))
  local problems=""
  [ "$status" = 0 ] || problems+=" exit $status ($(tr -d '\r' < "$work/stderr"));"
  [ "$output" = "$expected" ] || problems+=" printed $(printf '%q' "$output");"
  [ "$(bytes)" = "$(printf "$wanted" | od -An -c | tr -s ' \n' ' ')" ] || problems+=" the file holds $(bytes);"
  [ "$(names)" = "Alpha.PLR " ] || problems+=" the folder holds $(names);"
  # A half-done replacement was once waited on for the lock's whole patience, then "not found".
  [ "$elapsed" -lt 5 ] || problems+=" it took ${elapsed}s;"
  if [ -z "$problems" ]; then pass; else fail "$problems"; fi
}

run_case "show finishes the replacement with the new file" new $'Sound\ton\tHang\nMusic\toff\tZene' \
  'Sound="1"\r\nMusic="0"\r\n' show Alpha
run_case "show puts the old file back when the new one is gone" none $'Sound\toff\tHang\nMusic\toff\tZene' \
  'Sound="0"\r\nMusic="0"\r\n' show Alpha
run_case "set saves on top of the finished replacement" new "" 'Sound="1"\r\nMusic="1"\r\n' set Alpha Music=on

finish
