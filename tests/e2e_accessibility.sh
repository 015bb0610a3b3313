#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window as a screen reader meets it: the built program on an Xvfb display with the AT-SPI
# accessibility bus, read and operated through pyatspi.
# Usage: e2e_accessibility.sh PATH_TO_OPTSWITCH
set -u
program=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_common.sh"

app="$work/app"
mkdir -p "$app/Profiles/Alpha"
cp "$program" "$app/optswitch"
write_config "$app" 'AutoSave,Automatikus ment\xc3\xa9s' 'Sound,Hang' 'Music,Zene'
printf 'AutoSave="1"\r\nSound="0"\r\n' > "$app/Profiles/Alpha/Alpha.PLR"

cat > "$work/session.sh" <<'SESSION'
set -u
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
/usr/libexec/at-spi-bus-launcher --launch-immediately & launcher=$!
sleep 0.5
"$1/optswitch" & app=$!
/usr/bin/python3 "$2/a11y_tree.py" optswitch > "$3/before.txt"
/usr/bin/python3 "$2/a11y_tree.py" optswitch "Hang (Sound)" Be > "$3/after.txt"
kill $app $launcher
wait $app
SESSION
start_display
timeout 90 dbus-run-session -- bash "$work/session.sh" "$app" "$here" "$work" >"$work/log" 2>&1
stop_xvfb

expect() { # NAME FILE PATTERN (a grep -z pattern over the whole tree)
  if grep -Pzq "$3" "$2"; then passed=$((passed + 1)); echo "PASS: $1"
  else failed=$((failed + 1)); echo "FAIL: $1"; fi
}
row() { # CAPTION BE_STATE KI_STATE: the panel and its two radio buttons, in order
  printf 'panel \\| %s \\| [^\\n]*\\n\\s*radio button \\| Be \\| %s\\n\\s*radio button \\| Ki \\| %s\\n' "$1" "$2" "$3"
}
on='checked,focusable,showing,sensitive'
off='focusable,showing,sensitive'

expect "the window is named" "$work/before.txt" 'filler \| Config \|'
expect "the profile box is named Profile and lists the chosen profile" "$work/before.txt" 'combo box \| Profile \|[^\n]*\n\s+list \|[^\n]*\n\s+list item \| Alpha'
expect "the save button carries its caption" "$work/before.txt" 'push button \| Ment\x{e9}s \|'
expect "the log lists its entries" "$work/before.txt" 'list \| LOG \|[^\n]*\n\s+list item \| [^\n]* : Log Started'
expect "each row is a named group with checked states" "$work/before.txt" "$(row 'Automatikus ment\x{e9}s \(AutoSave\)' "$on" "$off")"
expect "the second row is off" "$work/before.txt" "$(row 'Hang \(Sound\)' "$off" "$on")"
expect "a row without a line in the profile is not enabled and has no state" "$work/before.txt" "$(row 'Zene \(Music\)' '(?!checked)(?![^\n]*sensitive)[^\n]*' '(?!checked)(?![^\n]*sensitive)[^\n]*')"
expect "pressing Be through the interface checks it" "$work/after.txt" "$(row 'Hang \(Sound\)' "$on" "$off")"
if [ "$failed" -ne 0 ]; then
  echo "--- tree:"; cat "$work/before.txt"; echo "--- after:"; cat "$work/after.txt"; echo "--- log:"; cat "$work/log"
fi
finish
