#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows download as a user gets it: optswitch-VERSION-windows-x86_64.zip built by cpack from the
# cross build, unpacked into a fresh folder and run from there under Wine on a virtual X display: the
# window's start-up and one save (xdotool), optswitch-cli's list, show and set. Also what the files
# say of themselves: the PE flags (ASLR with high entropy, DEP), the version resource, the text files'
# Windows line endings.
# Usage: e2e_windows_zip.sh BUILD_FOLDER WINE_PREFIX_FOLDER VERSION
set -u
build=$(readlink -f "$1")
export WINEPREFIX=$(readlink -f "$2")
version=$3
work=$(mktemp -d)
passed=0
failed=0
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

cleanup() {
  wineserver -k 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

check() { # NAME COMMAND...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "PASS: $name"
  else failed=$((failed + 1)); echo "FAIL: $name"
  fi
}

same_text() { # ACTUAL EXPECTED
  [ "$1" = "$2" ] && return 0
  echo "  expected: $(printf '%q' "$2")"; echo "  actual:   $(printf '%q' "$1")"
  return 1
}

source "$(dirname "$0")/xvfb_display.sh"
start_xvfb || exit 1
[ -f "$WINEPREFIX/system.reg" ] || { echo "no Wine prefix at $WINEPREFIX (tests/wine_prefix.sh makes one)"; exit 1; }
wineserver -p

name="optswitch-$version-windows-x86_64"
(cd "$build" && cpack -G ZIP -B "$work/packages" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
zip="$work/packages/$name.zip"
check "cpack built $name.zip" test -s "$zip"
mkdir "$work/fresh"
unzip -q "$zip" -d "$work/fresh"
app="$work/fresh/$name"
check "it unpacks to one folder named after it" same_text "$(ls "$work/fresh")" "$name"
check "holding both programs, the demo, README.txt and LICENSE.txt" same_text "$(ls "$app")" \
  $'LICENSE.txt\nProfiles\nREADME.txt\nconfig.ini\noptswitch-cli.exe\noptswitch.exe'

crlf_only() { # FILE: every line ends in CR LF, the last one too
  [ -s "$1" ] && [ "$(grep -c $'\r$' "$1")" -eq "$(wc -l <"$1")" ] && [ "$(tail -c 1 "$1")" = "" ]
}
check "README.txt has Windows line endings" crlf_only "$app/README.txt"
check "LICENSE.txt has Windows line endings" crlf_only "$app/LICENSE.txt"
check "LICENSE.txt is the MIT licence and names what is built in" \
  bash -c 'head -n 1 "$1" | grep -q "^MIT License" && grep -q "BSD-3-Clause" "$1" && grep -q "ZPL-2.1" "$1" && grep -q "GCC-exception-3.1" "$1"' - "$app/LICENSE.txt"
check "README.txt names the version" grep -q "^optswitch $version for Windows" "$app/README.txt"

# The file's properties: the version resource's strings, each followed by its value (UTF-16).
resource_value() { # EXE KEY
  strings -el "$1" | grep -A1 -x "$2" | sed -n 2p
}
export -f resource_value
for program in optswitch optswitch-cli; do
  exe="$app/$program.exe"
  flags=$(objdump -p "$exe" | sed -n '/^DllCharacteristics/,/^$/p')
  check "$program.exe: DllCharacteristics has DYNAMIC_BASE, NX_COMPAT and HIGH_ENTROPY_VA" \
    bash -c 'grep -qw DYNAMIC_BASE <<<"$1" && grep -qw NX_COMPAT <<<"$1" && grep -qw HIGH_ENTROPY_VA <<<"$1"' - "$flags"
  check "$program.exe: linked with the stack protector" bash -c 'strings "$1" | grep -q "stack smashing detected"' - "$exe"
  check "$program.exe: needs no DLL beside it" \
    bash -c '! objdump -p "$1" | grep "DLL Name" | grep -qiE "libstdc|libgcc|libwinpthread|libssp"' - "$exe"
  check "$program.exe: no symbol table (stripped)" bash -c 'objdump -t "$1" | grep -q "no symbols"' - "$exe"
  check "$program.exe: file and product version $version" \
    bash -c '[ "$(resource_value "$1" FileVersion)" = "$2" ] && [ "$(resource_value "$1" ProductVersion)" = "$2" ]' - "$exe" "$version"
  check "$program.exe: product name optswitch, a description, its own file name" \
    bash -c '[ "$(resource_value "$1" ProductName)" = optswitch ] && [ -n "$(resource_value "$1" FileDescription)" ] &&
             [ "$(resource_value "$1" OriginalFilename)" = "$2.exe" ]' - "$exe" "$program"
done

# optswitch-cli.exe from the unpacked folder, where it finds config.ini beside itself.
cli() { (cd "$app" && wine ./optswitch-cli.exe "$@"); }
check "optswitch-cli.exe list: the demo's four profiles" \
  same_text "$(cli list --json | tr -d '\r')" $'["Anna","Bence","Csilla","Vend\xc3\xa9g"]'
# Human output to a pipe is in the ANSI code page of Wine's locale; --json is UTF-8 everywhere.
check "optswitch-cli.exe show Anna: its options" \
  same_text "$(cli show Anna --json | head -c 123)" \
  $'{"profile":"Anna","options":[{"key":"AutoSave","state":"off","caption":"Automatikus ment\xc3\xa9s"},{"key":"Sound","state":"off",'
cp "$app/Profiles/Bence/Bence.PLR" "$work/Bence.before"
cli set Bence Music=on >/dev/null
check "optswitch-cli.exe set Bence Music=on changes that line alone" \
  same_text "$(diff "$work/Bence.before" "$app/Profiles/Bence/Bence.PLR" | tr -d '\r' | grep '^[<>]')" $'< Music="0"\n> Music="1"'
check "optswitch-cli.exe --version" same_text "$(cli --version | tr -d '\r')" "optswitch-cli $version"

# optswitch.exe from the unpacked folder: the window "Config" shows the first profile (Anna); "Be" on
# its first row (AutoSave) and "Mentés" write that line; closing the window ends it with status 0.
cp "$app/Profiles/Anna/Anna.PLR" "$work/Anna.before"
(cd "$app" && exec wine ./optswitch.exe) &
pid=$!
window=
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name '^Config$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
check "optswitch.exe starts: the window Config appears" test -n "$window"
if [ -n "$window" ]; then
  click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.3; }
  click 40 80     # "Be" on the first row
  click 496 18    # "Mentés"
  saved=
  for _ in $(seq 50); do
    grep -q '^AutoSave="1"' "$app/Profiles/Anna/Anna.PLR" && { saved=1; break; }
    sleep 0.1
  done
  check "optswitch.exe saves the switched row" test -n "$saved"
  check "  and the rest of the file is as it was" \
    same_text "$(diff "$work/Anna.before" "$app/Profiles/Anna/Anna.PLR" 2>/dev/null | tr -d '\r' | grep '^[<>]')" \
    $'< AutoSave="0"\n> AutoSave="1"'
  xdotool key --window "$window" alt+F4
fi
status=1
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid"; status=$?
check "closing the window ends optswitch.exe with status 0" test "$status" -eq 0

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
