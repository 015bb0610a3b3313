#!/usr/bin/env bash
# End to end: the built optswitch-cli on real files in a temporary folder.
# Usage: e2e_cli.sh PATH_TO_OPTSWITCH_CLI
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
app="$work/app"
mkdir -p "$app"
cp "$(readlink -f "$1")" "$app/optswitch-cli"
cli="$app/optswitch-cli"
passed=0
failed=0

setup() { # a fresh program folder: three profiles, one of them without its file
  rm -rf "$app/Profiles" "$app/config.ini"
  mkdir -p "$app/Profiles/Alpha" "$app/Profiles/beta" "$app/Profiles/Gamma"
  printf 'ROOT="Profiles\\"\r\nOPTION="Sound,Hang"\r\nOPTION="Music, Zene"\r\nOPTION="Extra,Csak Alphában"\r\n' > "$app/config.ini"
  printf '; Alpha\nSound="1"\nName="A"\nMusic="0" ; comment\nExtra="2"' > "$app/Profiles/Alpha/Alpha.PLR"
  printf 'Sound="0"\r\nMusic="1"\r\n' > "$app/Profiles/beta/beta.PLR"
}

check() { # NAME EXPECTED_STATUS EXPECTED_STDOUT COMMAND... (stdout compared exactly)
  local name=$1 status=$2 expected=$3; shift 3
  local actual code
  actual=$("$@" 2>"$work/stderr"; echo "~$?")
  code=${actual##*~}
  actual=${actual%~*}
  actual=${actual%$'\n'}  # as $(...) would
  if [ "$code" = "$status" ] && [ "$actual" = "$expected" ]; then
    passed=$((passed + 1)); echo "PASS: $name"
  else
    failed=$((failed + 1)); echo "FAIL: $name (status $code)"
    diff <(printf '%s' "$expected") <(printf '%s' "$actual") | sed 's/^/    /'
    sed 's/^/    stderr: /' "$work/stderr"
  fi
}

check_that() { # NAME COMMAND...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "PASS: $name"; else failed=$((failed + 1)); echo "FAIL: $name"; fi
}

bytes_are() { # FILE EXPECTED(printf format)
  [ "$(od -An -c "$1")" = "$(printf "$2" | od -An -c)" ]
}

stderr_is() {
  [ "$(cat "$work/stderr")" = "$1" ] || { echo "    stderr: $(cat "$work/stderr")"; return 1; }
}

fingerprint() { find "$app/Profiles" -type f -exec sha256sum {} + | sort; }

setup
check "list" 0 $'Alpha\nbeta\nGamma' "$cli" list
check "list from another folder" 0 $'Alpha\nbeta\nGamma' env -C / "$cli" --dir "$app" list
check "list --json" 0 '["Alpha","beta","Gamma"]' "$cli" list --json
check "show" 0 $'Sound\ton\tHang\nMusic\toff\t Zene\nExtra\toff\tCsak Alphában' "$cli" show Alpha
check "show marks missing lines" 0 $'Sound\toff\tHang\nMusic\ton\t Zene\nExtra\t-\tCsak Alphában' "$cli" show beta
check "show --json" 0 '{"profile":"beta","options":[{"key":"Sound","state":"off","caption":"Hang"},{"key":"Music","state":"on","caption":" Zene"},{"key":"Extra","state":null,"caption":"Csak Alphában"}]}' "$cli" show beta --json
check "show --all reports the broken profile" 1 $'KEY\tAlpha\tbeta\tGamma\tCAPTION\nSound\ton\toff\t?\tHang\nMusic\toff\ton\t?\t Zene\nExtra\toff\t-\t?\tCsak Alphában' "$cli" show --all
check_that "  with the window's error text" stderr_is "Cannot open file \"$app/Profiles/Gamma/Gamma.PLR\". No such file or directory"

check "set writes nothing on stdout" 0 "" "$cli" set Alpha Sound=off Extra=on
check_that "  and the file as the window saves it" bytes_are "$app/Profiles/Alpha/Alpha.PLR" '; Alpha\r\nSound="0"\r\nName="A"\r\nMusic="0"\r\nExtra="1"\r\n'
check "set does not add a missing line" 0 "" "$cli" set beta Extra=on Music=off
check_that "  (beta)" bytes_are "$app/Profiles/beta/beta.PLR" 'Sound="0"\r\nMusic="0"\r\n'

setup
before=$(fingerprint)
check "dry run prints the diff" 0 "--- $app/Profiles/Alpha/Alpha.PLR
+++ $app/Profiles/Alpha/Alpha.PLR
@@ -1,5 +1,5 @@
 ; Alpha
-Sound=\"1\"
+Sound=\"0\"
 Name=\"A\"
-Music=\"0\" ; comment
+Music=\"0\"
-Extra=\"2\"
+Extra=\"0\"" "$cli" set --dry-run Alpha Sound=off
check_that "  and writes nothing" test "$(fingerprint)" = "$before"
check "dry run of a file that keeps its lines" 0 "" "$cli" set --dry-run beta Sound=off
printf 'Sound="0"\nMusic="1"\n' > "$app/Profiles/beta/beta.PLR"
check "dry run says when only the breaks change" 0 "# $app/Profiles/beta/beta.PLR: only the line breaks would change (to CR LF)" "$cli" set --dry-run beta Sound=off

setup
check "set --all goes on past a broken profile" 1 "" "$cli" set --all Music=on
check_that "  Alpha is saved" bytes_are "$app/Profiles/Alpha/Alpha.PLR" '; Alpha\r\nSound="1"\r\nName="A"\r\nMusic="1"\r\nExtra="0"\r\n'
check_that "  beta is saved" bytes_are "$app/Profiles/beta/beta.PLR" 'Sound="0"\r\nMusic="1"\r\n'
check_that "  Gamma is reported" stderr_is "Cannot open file \"$app/Profiles/Gamma/Gamma.PLR\". No such file or directory"

setup
before=$(fingerprint)
check "an unknown option is refused" 1 "" "$cli" set --all Sound=off Volume=on
check_that "  with its name" stderr_is 'Unknown option "Volume"'
check "a bad value is refused" 1 "" "$cli" set Alpha Sound=off Music=yes
check_that "  with the value" stderr_is 'Bad value "yes" for option "Music": use on or off'
check "a name that leaves the profile root is refused" 1 "" "$cli" set ../Profiles/Alpha Sound=off
check_that "  as the window refuses it" stderr_is 'Invalid profile name "../Profiles/Alpha"'
check_that "  and no file was touched" test "$(fingerprint)" = "$before"
check "a missing profile is the open error" 1 "" "$cli" show Nobody
check "a missing config.ini is the open error" 1 "" "$cli" --dir "$work" list
check_that "  naming the file" stderr_is "Cannot open file \"$work/config.ini\". No such file or directory"

for usage in "" "frob" "show" "show a b" "set Alpha" "set --all" "set Alpha Sound" "list --all" "set --json Alpha Sound=on" "--bogus list"; do
  # shellcheck disable=SC2086
  check "usage error: '$usage'" 2 "" "$cli" $usage
done
check_that "  prints the usage" grep -q "^usage:" "$work/stderr"

help=$("$cli" --help); status=$?
check_that "--help exits 0" test $status -eq 0
for command in "list" "show PROFILE" "show --all" "set PROFILE KEY=on|off" "set --all KEY=on|off" "--dry-run" "--json" "--dir FOLDER"; do
  check_that "--help describes $command" grep -qF -- "$command" <<<"$help"
done

setup
mkdir -p "$app/Profiles/$(printf 'N\xe9v')"
printf 'Sound="1"\r\n' > "$app/Profiles/$(printf 'N\xe9v')/$(printf 'N\xe9v').PLR"
check "JSON keeps a name that is not UTF-8" 0 '["Alpha","beta","Gamma","N\u00e9v"]' "$cli" list --json
check "such a profile can be set" 0 "" "$cli" set "$(printf 'N\xe9v')" Sound=off
check_that "  (its file)" bytes_are "$app/Profiles/$(printf 'N\xe9v')/$(printf 'N\xe9v').PLR" 'Sound="0"\r\n'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
