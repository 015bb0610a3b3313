#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End to end: the built optswitch-cli on real files in a temporary folder.
# Usage: e2e_cli.sh PATH_TO_OPTSWITCH_CLI
# A Windows program (optswitch-cli.exe) runs under Wine through tests/wine_run.sh; the few checks
# that differ there (the form of paths in messages, the system's words for a missing file, names
# that are bytes rather than text) say so where they stand.
set -u
source "$(dirname "$0")/e2e_common.sh"
app="$work/app"
mkdir -p "$app"
windows=false
case "$1" in *.exe) windows=true ;; esac

install_cli() { # FOLDER: the program alone in FOLDER; prints the command that runs it
  if $windows; then
    # Nothing but the .exe goes into the folder: it must start without any runtime DLL beside it.
    cp "$(readlink -f "$1")" "$2/optswitch-cli.exe"
    local runner="$work/run-$(basename "$2")"
    printf '#!/usr/bin/env bash\nexec bash %q %q "$@"\n' "$(dirname "$(readlink -f "$0")")/wine_run.sh" "$2/optswitch-cli.exe" > "$runner"
    chmod +x "$runner"
    echo "$runner"
  else
    cp "$(readlink -f "$1")" "$2/optswitch-cli"
    echo "$2/optswitch-cli"
  fi
}
cli=$(install_cli "$1" "$app")

# A path under the program folder as the program writes it in messages: Wine shows the Linux
# folders as drive Z: with backslashes.
shown() {
  if $windows; then local path="Z:$app/$1"; printf '%s' "${path//\//\\}"; else printf '%s' "$app/$1"; fi
}
# The system's words for a missing file and for a missing folder on the way to it, and the separator
# a folder given with --dir is joined with.
separator=/; $windows && separator='\'
if $windows; then no_file="File not found"; no_path="Path not found"; else no_file="No such file or directory"; no_path=$no_file; fi
setup() { # a fresh program folder: three profiles, one of them without its file
  rm -rf "$app/Profiles" "$app/config.ini"
  mkdir -p "$app/Profiles/Alpha" "$app/Profiles/beta" "$app/Profiles/Gamma"
  printf 'ROOT="Profiles\\"\r\nOPTION="Sound,Hang"\r\nOPTION="Music, Zene"\r\nOPTION="Extra,Csak Alphában"\r\n' > "$app/config.ini"
  printf '; Alpha\nSound="1"\nName="A"\nMusic="0" ; comment\nExtra="2"' > "$app/Profiles/Alpha/Alpha.PLR"
  printf 'Sound="0"\r\nMusic="1"\r\n' > "$app/Profiles/beta/beta.PLR"
}

# On Windows, text for people (list and show without --json) written to a file or a pipe is in the
# code page that scripts read it in (the ANSI one, for a program without a console), each line ending
# in CR LF; check reads it back as text, and the checks below look at the bytes themselves.
if $windows; then
  ansi_code_page=$(bash "$(dirname "$(readlink -f "$0")")/wine_run.sh" reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP \
    | tr -d '\r' | awk '$1 == "ACP" {print $3}')
fi
human_output() { # COMMAND...: whether the command writes text for people
  $windows || return 1
  local word command="" json=false
  for word in "$@"; do
    case $word in
      --json) json=true ;;
      --help|/?) return 1 ;; # the help goes out as it is
      list|show|set) [ -n "$command" ] || command=$word ;;
    esac
  done
  [ "$command" = list ] || [ "$command" = show ] && ! $json
}

check() { # NAME EXPECTED_STATUS EXPECTED_STDOUT COMMAND... (stdout compared exactly)
  local name=$1 status=$2 expected=$3; shift 3
  local actual code
  if human_output "$@"; then
    actual=$("$@" 2>"$work/stderr" | iconv -f "CP$ansi_code_page" -t UTF-8 | sed 's/\r$//'; echo "~${PIPESTATUS[0]}")
  else
    actual=$("$@" 2>"$work/stderr"; echo "~$?")
  fi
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
check "  in JSON, a profile that cannot be read is told from a missing line" 1 '{"profiles":["Alpha","beta","Gamma"],"options":[{"key":"Sound","caption":"Hang","states":["on","off","unreadable"]},{"key":"Music","caption":" Zene","states":["off","on","unreadable"]},{"key":"Extra","caption":"Csak Alphában","states":["off",null,"unreadable"]}]}' "$cli" show --all --json
check_that "  (standard error says why)" stderr_is "optswitch-cli: Cannot open file \"$(shown Profiles/Gamma/Gamma.PLR)\". $no_file"
check_that "--help says what ? and \"unreadable\" mean" grep -qF 'has "?" in every row' <<<"$("$cli" --help | tr '\n' ' ' | tr -s ' ')"
check_that "  with the window's error text" stderr_is "optswitch-cli: Cannot open file \"$(shown Profiles/Gamma/Gamma.PLR)\". $no_file"

check "set writes nothing on stdout" 0 "" "$cli" set Alpha Sound=off Extra=on
check_that "  and only the lines of the keys it changes, every other byte and break kept" bytes_are "$app/Profiles/Alpha/Alpha.PLR" '; Alpha\nSound="0"\nName="A"\nMusic="0" ; comment\nExtra="1"'
check "an option without a line cannot be set" 1 "" "$cli" set beta Music=off Extra=on
check_that "  naming the option and the profile" stderr_is 'optswitch-cli: Profile "beta" has no line for option "Extra"'
check_that "  and the file is untouched" bytes_are "$app/Profiles/beta/beta.PLR" 'Sound="0"\r\nMusic="1"\r\n'
check "the dry run says the same" 1 "" "$cli" set --dry-run beta Extra=on Music=off
check_that "  (the same error)" stderr_is 'optswitch-cli: Profile "beta" has no line for option "Extra"'

# A set rewrites only the lines of the keys it is given that do not already read as wanted, each
# with its own break; a set to the state the file already holds writes nothing at all.
setup
printf 'ROOT="Profiles\\"\r\nOPTION="Sound,Hang"\r\nOPTION="Music,Zene"\r\nOPTION="Mode,Mód"\r\n' > "$app/config.ini"
printf '# comment\nSound=1\nMusic="1"\nMode="2"\n' > "$app/Profiles/beta/beta.PLR"
check "set changes its key's line alone" 0 "" "$cli" set beta Music=off
check_that "  (Music's line, its LF kept; Sound=1 and Mode=\"2\" as they were)" bytes_are "$app/Profiles/beta/beta.PLR" '# comment\nSound=1\nMusic="0"\nMode="2"\n'
touch -d '2000-01-02 03:04:05' "$app/Profiles/beta/beta.PLR"
file_state() { echo "$(stat -c %i "$1") $(date -r "$1" +%s.%N) $(od -An -c "$1")"; }
kept=$(file_state "$app/Profiles/beta/beta.PLR")
for same in "Music=off" "Sound=off Mode=off" "Music=off Sound=off"; do
  check "a set to the state the file holds ($same) writes nothing" 0 "" "$cli" set beta $same
  check_that "  (same inode, bytes and modification time)" test "$(file_state "$app/Profiles/beta/beta.PLR")" = "$kept"
  check "  and its dry run shows no change" 0 "" "$cli" set --dry-run beta $same
done
check_that "  nothing is left beside the file" test "$(ls -A "$app/Profiles/beta")" = "beta.PLR"

setup
before=$(fingerprint)
cr=$'\r' tab=$'\t'
# Alpha's diff when Sound goes off (Music stays off): only the Sound line changes, keeping its LF;
# the other lines, Extra's "2" and the last line without a break included, are context.
alpha_diff="--- $(shown Profiles/Alpha/Alpha.PLR)$tab
+++ $(shown Profiles/Alpha/Alpha.PLR)$tab
@@ -1,5 +1,5 @@
 ; Alpha
-Sound=\"1\"
+Sound=\"0\"
 Name=\"A\"
 Music=\"0\" ; comment
 Extra=\"2\"
\\ No newline at end of file"
check "dry run prints the diff, line breaks included" 0 "$alpha_diff" "$cli" set --dry-run Alpha Sound=off
check_that "  and writes nothing" test "$(fingerprint)" = "$before"
check "dry run of a file that keeps its bytes" 0 "" "$cli" set --dry-run beta Sound=off
check "dry run of a CR LF file shows only the changed lines" 0 "--- $(shown Profiles/beta/beta.PLR)$tab
+++ $(shown Profiles/beta/beta.PLR)$tab
@@ -1,2 +1,2 @@
 Sound=\"0\"$cr
-Music=\"1\"$cr
+Music=\"0\"$cr" "$cli" set --dry-run beta Music=off

# The dry run's diff, applied to a copy by patch and by git apply, gives exactly the bytes that
# set writes, whatever the file's line breaks.
mkdir -p "$work/patched"
for shape in 'CR LF:Sound="1"\r\nName="A"\r\nMusic="1"\r\n' 'LF:Sound="1"\nName="A"\nMusic="1"\n' \
  'CR:Sound="1"\rName="A"\rMusic="1"\r' 'mixed:; x\r\nSound="1"\rName="A"\nMusic="1"\r\nTail="1"\r' \
  'no final break:Sound="1"\r\nName="A"\r\nMusic="1"' 'no final break, LF:Sound="1"\nMusic="1"' \
  'NUL bytes:A\0B\r\nSound="1"\0\r\nMusic="1"\r\nC\0' 'blank lines:\r\n\nSound="1"\n\n\r\rMusic="0"\n' \
  'lines apart:Sound="1"\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\nMusic="1"\n9\r\n'; do
  name=${shape%%:*}
  setup
  printf "${shape#*:}" > "$app/Profiles/Alpha/Alpha.PLR"
  cp "$app/Profiles/Alpha/Alpha.PLR" "$work/patched/by-patch"
  cp "$app/Profiles/Alpha/Alpha.PLR" "$work/patched/by-git"
  "$cli" set --dry-run Alpha Sound=off Music=off > "$work/diff"
  patch --quiet "$work/patched/by-patch" < "$work/diff" > "$work/patch-output" 2>&1
  sed -e "1s|.*|--- a/by-git|" -e "2s|.*|+++ b/by-git|" "$work/diff" > "$work/git-diff"
  (cd "$work/patched" && git apply --whitespace=nowarn "$work/git-diff") > "$work/git-output" 2>&1
  "$cli" set Alpha Sound=off Music=off
  check_that "the diff patches a copy into what set writes: $name" cmp "$work/patched/by-patch" "$app/Profiles/Alpha/Alpha.PLR"
  if [ "$name" != "NUL bytes" ]; then # git apply takes a file holding NUL for a binary one
    check_that "  and git apply does the same" cmp "$work/patched/by-git" "$app/Profiles/Alpha/Alpha.PLR"
  fi
done

# A name holding a line break (POSIX only): the diff's header stays two lines, the name in quotes
# with C escapes as git writes it, and the diff still turns a copy into what set writes.
if ! $windows; then
  setup
  odd=$'new\nline'
  mkdir "$app/Profiles/$odd"
  printf 'Sound="1"\r\nMusic="1"\r\n' > "$app/Profiles/$odd/$odd.PLR"
  cp "$app/Profiles/$odd/$odd.PLR" "$work/patched/odd"
  "$cli" set --dry-run -- "$odd" Sound=off > "$work/diff"
  check_that "a name with a line break keeps the diff's header on two lines" \
    test "$(head -n 2 "$work/diff")" = "--- \"$app/Profiles/new\\nline/new\\nline.PLR\"$tab
+++ \"$app/Profiles/new\\nline/new\\nline.PLR\"$tab"
  check_that "  git apply reads that header" git apply --numstat "$work/diff"
  patch --quiet "$work/patched/odd" < "$work/diff" > "$work/patch-output" 2>&1
  "$cli" set -- "$odd" Sound=off
  check_that "  and patch turns a copy into what set writes" cmp "$work/patched/odd" "$app/Profiles/$odd/$odd.PLR"
fi

# Hostile names (POSIX only): patch -p1 and git apply, each in a folder that holds a copy of the
# profile at its path, find the file by the diff's header alone and turn it into what set writes;
# a name that looks like a shell command is never run.
if ! $windows; then
  for odd in 'sp ace' '$(touch pwned)' '`touch pwned`; touch pwned' 'tab\tin' 'new\nline' 'q"uote' '"lead' "it's" \
    'N\xe9v' 'trail ' ' lead' 'ctl\001\033' 'x\r' 'a "b" c\td'; do
    setup
    odd=$(printf -- "$odd~"); odd=${odd%'~'}
    mkdir "$app/Profiles/$odd"
    printf 'Sound="1"\r\nMusic="1"\r\n' > "$app/Profiles/$odd/$odd.PLR"
    profile_file="$app/Profiles/$odd/$odd.PLR"
    "$cli" set --dry-run -- "$odd" Sound=off > "$work/diff"
    for tool in patch git; do
      rm -rf "$work/copy-$tool"
      mkdir -p "$work/copy-$tool$app/Profiles/$odd"
      cp "$profile_file" "$work/copy-$tool$profile_file"
    done
    (cd "$work/copy-patch" && patch -p1 < "$work/diff") > "$work/patch-output" 2>&1
    (cd "$work/copy-git" && git apply < "$work/diff") > "$work/git-output" 2>&1
    "$cli" set -- "$odd" Sound=off
    check_that "patch -p1 finds and patches the file named $(printf %q "$odd")" cmp "$work/copy-patch$profile_file" "$profile_file"
    check_that "  and so does git apply" cmp "$work/copy-git$profile_file" "$profile_file"
    check_that "  and nothing in the name was run" test -z "$(find "$work" / -maxdepth 1 -name pwned 2>/dev/null)$(find "$work" -name pwned)"
  done
  rm -rf "$work/copy-patch" "$work/copy-git"
fi

setup
printf 'Sound="0"\nMusic="0"\n' > "$app/Profiles/beta/beta.PLR" # differs from what the save writes
check "set --all goes on past a broken profile" 1 "" "$cli" set --all Music=on
check_that "  Alpha is saved" bytes_are "$app/Profiles/Alpha/Alpha.PLR" '; Alpha\nSound="1"\nName="A"\nMusic="1"\nExtra="2"'
check_that "  beta is saved" bytes_are "$app/Profiles/beta/beta.PLR" 'Sound="0"\nMusic="1"\n'
check_that "  Gamma is reported" stderr_is "optswitch-cli: Cannot open file \"$(shown Profiles/Gamma/Gamma.PLR)\". $no_file"

setup
check "set --all reports each profile without the line and goes on" 1 "" "$cli" set --all Extra=on Sound=off
check_that "  Alpha is saved" bytes_are "$app/Profiles/Alpha/Alpha.PLR" '; Alpha\nSound="0"\nName="A"\nMusic="0" ; comment\nExtra="1"'
check_that "  beta is left as it was" bytes_are "$app/Profiles/beta/beta.PLR" 'Sound="0"\r\nMusic="1"\r\n'
check_that "  beta and Gamma are reported" stderr_is "optswitch-cli: Profile \"beta\" has no line for option \"Extra\"
optswitch-cli: Cannot open file \"$(shown Profiles/Gamma/Gamma.PLR)\". $no_file"

setup
before=$(fingerprint)
check "set --all --dry-run prints every diff" 1 "$alpha_diff
--- $(shown Profiles/beta/beta.PLR)$tab
+++ $(shown Profiles/beta/beta.PLR)$tab
@@ -1,2 +1,2 @@
 Sound=\"0\"$cr
-Music=\"1\"$cr
+Music=\"0\"$cr" "$cli" set --all --dry-run Sound=off Music=off
check_that "  writes no file" test "$(fingerprint)" = "$before"
check_that "  and reports the broken profile" stderr_is "optswitch-cli: Cannot open file \"$(shown Profiles/Gamma/Gamma.PLR)\". $no_file"

# On a terminal the diffs and the messages come in the order of the profiles: nothing is held back.
setup
mv "$app/Profiles/beta/beta.PLR" "$app/Profiles/Gamma/Gamma.PLR"
printf 'Sound="1"\r\n' > "$app/Profiles/Gamma/Gamma.PLR"
transcript=$(script -qec "$(printf '%q ' "$cli" set --all --dry-run Sound=off)" /dev/null | sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' | tr -d '\r')
order=$(grep -n -e "^--- " -e "^optswitch-cli: Cannot open file" <<<"$transcript" | cut -d: -f2- | cut -c1-3 | tr '\n' ' ')
check_that "on a terminal, the broken profile's message comes between the diffs around it" test "$order" = "--- opt --- "

setup
before=$(fingerprint)
check "an unknown option is refused" 1 "" "$cli" set --all Sound=off Volume=on
check_that "  with its name" stderr_is 'optswitch-cli: Unknown option "Volume"'
check "a bad value is refused" 1 "" "$cli" set Alpha Sound=off Music=yes
check_that "  with the value" stderr_is 'optswitch-cli: Bad value "yes" for option "Music": use on or off'
check "a name that leaves the profile root is refused" 1 "" "$cli" set ../Profiles/Alpha Sound=off
check_that "  as the window refuses it" stderr_is 'optswitch-cli: Invalid profile name "../Profiles/Alpha"'
check_that "  and no file was touched" test "$(fingerprint)" = "$before"
check "a missing profile is the open error" 1 "" "$cli" show Nobody
check_that "  naming the file" stderr_is "optswitch-cli: Cannot open file \"$(shown Profiles/Nobody/Nobody.PLR)\". $no_path"
check "a missing config.ini is the open error" 1 "" "$cli" --dir "$work" list
check_that "  naming the file" stderr_is "optswitch-cli: Cannot open file \"$work${separator}config.ini\". $no_file"

for usage in "" "frob" "show" "show a b" "set Alpha" "set --all" "set Alpha Sound" "list --all" "set --json Alpha Sound=on" "--bogus list" "show -- --bogus x"; do
  # shellcheck disable=SC2086
  check "usage error: '$usage'" 2 "" "$cli" $usage
  check_that "  prints the usage" grep -q "^usage:" "$work/stderr"
done
# Each usage error says which word or option is out of place, in one line that begins with the
# program's name; the usage follows. Nothing is read or written.
before=$(fingerprint)
while IFS='|' read -r usage said; do
  # shellcheck disable=SC2086
  check "usage error names the slip: '$usage'" 2 "" "$cli" $usage
  check_that "  ($said)" test "$(head -n 1 "$work/stderr")" = "optswitch-cli: $said"
  check_that "  then the usage" test "$(sed -n 2p "$work/stderr")" = "usage:"
done <<'END'
Alpha set Sound=on|the command comes first: "Alpha" stands before "set"
Alpha beta show|the command comes first: "Alpha" stands before "show"
list --dry-run|--dry-run goes with set, not with list
show Alpha --dry-run|--dry-run goes with set, not with show
list --all|--all goes with show and set, not with list
list Alpha|list takes no profile or other word: "Alpha"
show --all Alpha|show --all takes no profile: "Alpha"
show|show needs a profile, or --all
show Alpha beta|show takes one profile: "beta" is one word too many
set --json Alpha Sound=on|--json goes with list and show, not with set
set Alpha Sound=on Sound=off|option "Sound" is given twice
set --all Music=off Sound=on Music=OFF|option "Music" is given twice
set --dry-run Alpha Sound=on Sound=on|option "Sound" is given twice
frob|unknown command "frob": give list, show or set
|no command: give list, show or set
END
check_that "  no file was touched" test "$(fingerprint)" = "$before"
# The help names the places of the system the program runs on; after --dir, paths are joined with
# the system's separator; on Windows a folder holding a double quote is cmd's \" at work.
help=$("$cli" --help)
if $windows; then
  check_that "the help names %APPDATA%\\optswitch\\" grep -qF '%APPDATA%\optswitch\' <<<"$help"
  check_that "  and Windows' absolute paths" grep -qF '(C:\... or \\server\share\...)' <<<"$help"
  check_that "  and no Linux place" test -z "$(grep -e XDG_CONFIG_HOME -e '~/.config' -e '(/...)' <<<"$help")"
  check "--dir \"Z:\\x\\\" list: cmd's escaped quote" 2 "" "$cli" --dir 'Z:\x" list'
  check_that "  is explained" grep -qF 'optswitch-cli: the folder given with --dir is "Z:\x" list": a backslash just before a closing quote escapes that quote' "$work/stderr"
else
  check_that "the help names \$XDG_CONFIG_HOME/optswitch/" grep -qF '$XDG_CONFIG_HOME/optswitch/' <<<"$help"
  check_that "  and no Windows place" test -z "$(grep -e APPDATA -e 'C:\\' <<<"$help")"
fi
app_folder=$(shown ''); app_folder=${app_folder%[/\\]}
check "after --dir FOLDER (no separator at its end) a path is joined with the system's separator" 1 "" "$cli" --dir "$app_folder" show Nobody
check_that "  (the path)" stderr_is "optswitch-cli: Cannot open file \"$(shown Profiles/Nobody/Nobody.PLR)\". $no_path"
usage=$("$cli" 2>&1)
check_that "the usage names -h" grep -qF -- "optswitch-cli -h | --help | --version" <<<"$usage"
check_that "  and how a folder beginning with - is given" grep -qF -- "--dir=FOLDER (--dir=-x)" <<<"$usage"

# With no config.ini anywhere and no --dir, standard error says how to start as well as where it
# looked; with --dir the folder was chosen, and only the open error is said.
mkdir -p "$work/lonely" "$work/no-user-config"
lonely=$(install_cli "$1" "$work/lonely")
XDG_CONFIG_HOME="$work/no-user-config" APPDATA="$work/no-user-config" "$lonely" list > /dev/null 2> "$work/stderr"
check_that "a first run without config.ini fails" test $? -eq 1
check_that "  and says how to start" grep -qF "To start, put a config.ini into " "$work/stderr"
check_that "  (with --dir, beside the program or in the user's folder)" grep -qF " beside the program, or name its folder with --dir FOLDER." "$work/stderr"
check_that "  every line from the program begins with its name" test -z "$(grep -v -e '^optswitch-cli: ' -e '^To start' -e '^The demo' "$work/stderr")"
"$lonely" --dir "$work/lonely" list > /dev/null 2> "$work/stderr"
check_that "  with --dir, the open error alone" test "$(grep -c . "$work/stderr")" = 1

# A mistyped ROOT is the open error, as in the window, not an empty list.
setup
printf 'ROOT="Profile\\"\r\nOPTION="Sound,Hang"\r\n' > "$app/config.ini"
for command in "list" "list --json" "show --all" "set --all Sound=on" "set --all --dry-run Sound=on"; do
  # shellcheck disable=SC2086
  check "an unknown profile root: $command" 1 "" "$cli" $command
  check_that "  is the open error" stderr_is "optswitch-cli: Cannot open file \"$(shown Profile/)\". No such file or directory"
done

# "--" ends the options: profiles named like options can be reached.
setup
for name in --all -h --json; do
  mkdir -p "$app/Profiles/$name"
  printf 'Sound="1"\r\n' > "$app/Profiles/$name/$name.PLR"
done
check "-- ends the options" 0 $'Sound\ton\tHang\nMusic\t-\t Zene\nExtra\t-\tCsak Alphában' "$cli" show -- --all
check "  for set too" 0 "" "$cli" set -- -h Sound=off
check_that "  (its file)" bytes_are "$app/Profiles/-h/-h.PLR" 'Sound="0"\r\n'
check "  with options before it" 0 '{"profile":"--json","options":[{"key":"Sound","state":"on","caption":"Hang"},{"key":"Music","state":null,"caption":" Zene"},{"key":"Extra","state":null,"caption":"Csak Alphában"}]}' "$cli" show --json -- --json

check "--version" 0 "optswitch-cli $(sed -n 's/^project(optswitch VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")" "$cli" --version
check "--dir given twice" 2 "" "$cli" --dir "$app" list --dir "$app"
check_that "  says so" grep -q "^optswitch-cli: --dir is given twice" "$work/stderr"
setup
check "--dir=FOLDER is --dir FOLDER" 0 $'Alpha\nbeta\nGamma' "$cli" --dir="$app" list
check "--dir followed by an option has no folder" 2 "" "$cli" --dir --json list
check_that "  says so" grep -q "^optswitch-cli: --dir needs a folder" "$work/stderr"
check "a folder that begins with - is given as --dir=FOLDER" 1 "" "$cli" --dir=-x list
check_that "  (and looked for there)" grep -qF -- "-x${separator}config.ini" "$work/stderr"
for usage in "--json=yes list" "-hx" "--all= set Sound=on"; do
  # shellcheck disable=SC2086
  check "a flag takes no value, short flags do not combine: '$usage'" 2 "" "$cli" $usage
  check_that "  prints the usage" grep -q "^usage:" "$work/stderr"
done
# Windows-style words: "/?" is the help, as Windows programs take it; any other word beginning with
# "/" is no option on any system, so "show /all" never shows every profile.
check "/? prints the usage and the help" 0 "$("$cli" --help)" "$cli" /?
check "  after a command too" 0 "$("$cli" --help)" "$cli" show /?
check "show /all names a profile, it is not --all" 1 "" "$cli" show /all
check_that "  (refused as a name, not the table)" stderr_is 'optswitch-cli: Invalid profile name "/all"'
check "/json is not --json either" 2 "" "$cli" list /json
setup
check "on and off in any letter case" 0 "" "$cli" set Alpha Sound=OFF Music=On Extra=ON
check_that "  (the file)" bytes_are "$app/Profiles/Alpha/Alpha.PLR" '; Alpha\nSound="0"\nName="A"\nMusic="1"\nExtra="1"'
check "  and the error names the value as given" 1 "" "$cli" set Alpha Sound=YES
check_that "  (its text)" stderr_is 'optswitch-cli: Bad value "YES" for option "Sound": use on or off'

help=$("$cli" --help); status=$?
check_that "--help exits 0" test $status -eq 0
for command in "list" "show PROFILE" "show --all" "set PROFILE KEY=on|off" "set --all KEY=on|off" "--dry-run" "--json" "--dir FOLDER"; do
  check_that "--help describes $command" grep -qF -- "$command" <<<"$help"
done

if ! $windows; then
  # Names that are bytes and not text, and the code page taken from the language settings: POSIX
  # alone. Windows names are UTF-16 text, and its legacy code page is the system's ANSI one.
  setup
  mkdir -p "$app/Profiles/$(printf 'N\xe9v')"
  printf 'Sound="1"\r\n' > "$app/Profiles/$(printf 'N\xe9v')/$(printf 'N\xe9v').PLR"
  mkdir -p "$app/Profiles/Név"
  printf 'Sound="0"\r\n' > "$app/Profiles/Név/Név.PLR"
  check "JSON keeps a name that is not UTF-8 apart from its look-alike" 0 '["Alpha","beta","Gamma","Név","N\udce9v"]' "$cli" list --json
  if command -v python3 >/dev/null; then
    check "  and gives its bytes back" 0 "4ee976" python3 -c 'import json, os, sys; print(os.fsencode(json.load(sys.stdin)[4]).hex())' < <("$cli" list --json)
  fi
  # People read names, keys and captions made on Windows in the code page of their language. Each
  # case sets LC_ALL, LC_CTYPE and LANG itself, the ones that must not count naming other code
  # pages, so that nothing comes from the caller's shell and the order they are read in shows.
  printf 'ROOT="Profiles\\"\r\nOPTION="Sound,Hang er\xf5s"\r\nOPTION="Music, Zene"\r\n' > "$app/config.ini"
  check "names made on Windows show in Windows-1250 for Hungarian" 0 $'Alpha\nbeta\nGamma\nNév\nNév' env LC_ALL= LC_CTYPE= LANG=hu_HU.UTF-8 "$cli" list
  check "  captions too" 0 $'Sound\ton\tHang erős\nMusic\t-\t Zene' env LC_ALL= LC_CTYPE= LANG=hu_HU.UTF-8 "$cli" show "$(printf 'N\xe9v')"
  check "  and in Windows-1252 for German" 0 $'Sound\ton\tHang erõs\nMusic\t-\t Zene' env LANG=ru_RU.UTF-8 LC_CTYPE=el_GR.UTF-8 LC_ALL=de_DE.UTF-8 "$cli" show "$(printf 'N\xe9v')"
  check "  in errors as well" 1 "" env LANG=de_DE.UTF-8 LC_CTYPE=ru_RU.UTF-8 LC_ALL=hu_HU.UTF-8 "$cli" show "$(printf 'Erd\xf5')"
  check_that "  (the path)" stderr_is "optswitch-cli: Cannot open file \"$app/Profiles/Erdő/Erdő.PLR\". No such file or directory"
  # Control characters and backslashes in names: escapes for people, one name a line; exact in JSON.
  for name in 'Two\nlines' 'Esc\033' 'Back\\slash' 'NEL\302\205' 'LS\342\200\250PS\342\200\251' 'C1\302\233'; do
    mkdir -p "$app/Profiles/$(printf "$name")"
    printf 'Sound="1"\r\n' > "$app/Profiles/$(printf "$name")/$(printf "$name").PLR"
  done
  check "control characters in names are escaped for people" 0 $'Alpha\nbeta\nC1\\u009b\nEsc\\033\nGamma\nLS\\u2028PS\\u2029\nNEL\\u0085\nNév\nNév\nTwo\\nlines' \
    env LC_ALL=hu_HU.UTF-8 "$cli" list
  # A backslash is a separator in a profile's path, so that folder could never be opened: it is
  # left out of the list, and the user is told so.
  check_that "  a folder whose name holds a backslash is not listed, and said so" \
    stderr_is "optswitch-cli: The folder \"Back\\slash\" is not listed: no profile can be opened under that name"
  check "  and exact in JSON" 0 "$(printf '["Alpha","beta","C1\302\233","Esc\\u001b","Gamma","LS\342\200\250PS\342\200\251","NEL\302\205","Név","N\\udce9v","Two\\u000alines"]')" "$cli" list --json
  check "  in errors, one line" 1 "" "$cli" show "$(printf 'No\nsuch')"
  check_that "  (the escape)" stderr_is "optswitch-cli: Cannot open file \"$app/Profiles/No\\nsuch/No\\nsuch.PLR\". No such file or directory"
  rm -r "$app/Profiles/$(printf 'Two\nlines')" "$app/Profiles/$(printf 'Esc\033')" "$app/Profiles/Back\slash" "$app/Profiles/"{NEL,LS,C1}*
  check "such a profile can be set" 0 "" "$cli" set "$(printf 'N\xe9v')" Sound=off
  check_that "  (its file)" bytes_are "$app/Profiles/$(printf 'N\xe9v')/$(printf 'N\xe9v').PLR" 'Sound="0"\r\n'

  # A folder name and a key in the legacy code page (Windows-1250 "Őrző" and "Őr", whose bytes read
  # as "Õrzõ" in Windows-1252), typed as the text that list and show print for them.
  setup
  printf 'ROOT="Profiles\\"\r\nOPTION="\xd5r,\xd5rz\xf5 m\xf3d"\r\nOPTION="Sound,Hang"\r\n' > "$app/config.ini"
  legacy=$(printf '\xd5rz\xf5')
  mkdir "$app/Profiles/$legacy"
  printf '\xd5r="1"\r\nSound="1"\r\n' > "$app/Profiles/$legacy/$legacy.PLR"
  shown_name=$(LC_ALL=hu_HU.UTF-8 "$cli" list | grep rz)
  check_that "list prints the legacy name as text" test "$shown_name" = "Őrző"
  check "  and show takes that name back" 0 $'Őr\ton\tŐrző mód\nSound\ton\tHang' env LC_ALL=hu_HU.UTF-8 "$cli" show "$shown_name"
  check "  and set, with the key as show prints it" 0 "" env LC_ALL=hu_HU.UTF-8 "$cli" set "$shown_name" Őr=off
  check_that "  (the file keeps its bytes, the key's line switched)" bytes_are "$app/Profiles/$legacy/$legacy.PLR" '\xd5r="0"\r\nSound="1"\r\n'
  check "  the key as text and as bytes is one key given twice" 2 "" env LC_ALL=hu_HU.UTF-8 "$cli" set "$shown_name" Őr=off "$(printf '\xd5r')=on"
  for odd in 'a\x81' 'a\x83'; do mkdir "$app/Profiles/$(printf "$odd")"; done # no character in Windows-1250
  check "  names that text cannot tell apart are refused" 1 "" env LC_ALL=hu_HU.UTF-8 "$cli" show "a�"
  check_that "  (saying so)" stderr_is 'optswitch-cli: "a�" shows as 2 profiles that look alike; --json gives their exact bytes'

  # Under a locale whose character set is Windows-1250 itself (built with localedef), as a shell
  # script reads the names: every name that list prints goes back to show and set. Őrző is a folder
  # named in the legacy code page, Łódź one named in UTF-8; both read differently in Windows-1252.
  setup
  rm -r "$app/Profiles/"{Alpha,beta,Gamma}
  printf 'ROOT="Profiles/"\nOPTION="\xd5r,\xd5rz\xf5 m\xf3d"\n' > "$app/config.ini"
  for name in "$legacy" Łódź; do
    mkdir "$app/Profiles/$name"
    printf '\xd5r="1"\n' > "$app/Profiles/$name/$name.PLR"
  done
  (source "$(dirname "$(readlink -f "$0")")/wine_locales.sh" && make_locales "$work/locales" hu_HU.CP1250) || exit 1
  in_cp1250() { env LOCPATH="$work/locales" LANG=hu_HU.CP1250 LC_ALL=hu_HU.CP1250 "$@"; }
  check_that "the CP1250 locale is one the C library knows" test "$(in_cp1250 locale charmap 2>/dev/null)" = CP1250
  listed=$(in_cp1250 "$cli" list)
  check_that "under a CP1250 locale list prints both names" test "$(wc -l <<<"$listed")" = 2
  while IFS= read -r name; do
    check "  show takes \"$name\" back" 0 $'Őr\ton\tŐrző mód' in_cp1250 "$cli" show "$name"
    check "  and set" 0 "" in_cp1250 "$cli" set "$name" Őr=off
  done <<<"$listed"
  check_that "  each file switched" \
    bash -c '[ "$(cat "$1/$2/$2.PLR" "$1/Łódź/Łódź.PLR" | tr -d "\r")" = "$(printf "\xd5r=\"0\"\n\xd5r=\"0\"")" ]' - "$app/Profiles" "$legacy"

else
  # Names outside the ANSI code page: listed, shown and set from the command line, as the system's
  # wide functions and the wide command line give them.
  setup
  for name in Név Ωμέγα 東京; do
    mkdir -p "$app/Profiles/$name"
    printf 'Sound="1"\nMusic="0"\n' > "$app/Profiles/$name/$name.PLR"
  done
  check "names outside the ANSI code page are listed" 0 '["Alpha","beta","Gamma","Név","Ωμέγα","東京"]' "$cli" list --json
  check "  shown" 1 '{"profiles":["Alpha","beta","Gamma","Név","Ωμέγα","東京"],"options":[{"key":"Sound","caption":"Hang","states":["on","off","unreadable","on","on","on"]},{"key":"Music","caption":" Zene","states":["off","on","unreadable","off","off","off"]},{"key":"Extra","caption":"Csak Alphában","states":["off",null,"unreadable",null,null,null]}]}' "$cli" show --all --json
  # Redirected, the names the code page cannot hold are said so on standard error, and the exit
  # status is 1 once the others are written.
  check "  redirected text for people stands in for them" 1 $'Alpha\nbeta\nGamma\nNév\n?????\n??' "$cli" list
  check_that "  and says so for each" stderr_is "optswitch-cli: Cannot write \"Ωμέγα\" in code page $ansi_code_page; --json gives every name
optswitch-cli: Cannot write \"東京\" in code page $ansi_code_page; --json gives every name"
  "$cli" list > "$work/list.txt" 2>/dev/null
  check_that "  in the code page, lines ending in CR LF" bytes_are "$work/list.txt" "Alpha\\r\\nbeta\\r\\nGamma\\r\\n$(printf 'Név' | iconv -f UTF-8 -t "CP$ansi_code_page" | od -An -b | sed 's/ /\\/g')\\r\\n?????\\r\\n??\\r\\n"
  "$cli" list --json > "$work/list.json"
  check_that "  while --json stays UTF-8 (read as a program reads it)" \
    test "$(python3 -c 'import json, sys; print(" ".join(json.load(open(sys.argv[1], encoding="utf-8"))))' "$work/list.json")" = "Alpha beta Gamma Név Ωμέγα 東京"
  # A cmd script walks the profiles with "for /f" and shows each: names outside ASCII included.
  rm -rf "$app/Profiles/Gamma" "$app/Profiles/Ωμέγα" "$app/Profiles/東京"
  for name in Vendég Zsófi; do
    mkdir -p "$app/Profiles/$name"
    printf 'Sound="1"\r\n' > "$app/Profiles/$name/$name.PLR"
  done
  exe=$(shown optswitch-cli.exe)
  printf '@echo off\r\nfor /f "delims=" %%%%i in (%s) do (\r\n  %s show "%%%%i" >nul 2>nul\r\n  if errorlevel 1 (echo FAILED %%%%i) else (echo SHOWN %%%%i)\r\n)\r\n' \
    "'$exe list 2^>nul'" "$exe" > "$app/walk.bat"
  walked=$(bash "$(dirname "$(readlink -f "$0")")/wine_run.sh" cmd /c "$(shown walk.bat)" | iconv -f "CP$ansi_code_page" -t UTF-8 | tr -d '\r')
  check_that "for /f over list, then show each, in cmd" test "$walked" = $'SHOWN Alpha\nSHOWN beta\nSHOWN Név\nSHOWN Vendég\nSHOWN Zsófi'
  [ "$walked" = $'SHOWN Alpha\nSHOWN beta\nSHOWN Név\nSHOWN Vendég\nSHOWN Zsófi' ] || sed 's/^/    /' <<<"$walked"
  rm -f "$app/walk.bat"
  # The same in Hungarian (ANSI code page Windows-1250), with names whose letters read otherwise in
  # Windows-1252 (Őrző, Łódź) and a key of an ANSI config.ini typed on the Unicode command line.
  setup
  rm -r "$app/Profiles/"{Alpha,beta,Gamma}
  printf 'ROOT="Profiles\\"\r\nOPTION="\xd5r,\xd5rz\xf5 m\xf3d"\r\n' > "$app/config.ini"
  for name in Őrző Łódź; do
    mkdir "$app/Profiles/$name"
    printf '\xd5r="0"\r\n' > "$app/Profiles/$name/$name.PLR"
  done
  (source "$(dirname "$(readlink -f "$0")")/wine_locales.sh" && make_locales "$work/locales" hu_HU.UTF-8) || exit 1
  in_hungarian() { env LOCPATH="$work/locales" LANG=hu_HU.UTF-8 LC_ALL=hu_HU.UTF-8 "$@"; }
  check "in Hungarian a key of an ANSI config.ini is set as typed" 0 "" in_hungarian "$cli" set Őrző Őr=on
  check_that "  (its line switched)" bytes_are "$app/Profiles/Őrző/Őrző.PLR" '\xd5r="1"\r\n'
  printf '@echo off\r\nfor /f "delims=" %%%%i in (%s) do (\r\n  %s set "%%%%i" %%1=on >nul 2>nul\r\n  if errorlevel 1 (echo FAILED) else (echo SET)\r\n)\r\n' \
    "'$exe list 2^>nul'" "$exe" > "$app/walk.bat"
  walked=$(in_hungarian bash "$(dirname "$(readlink -f "$0")")/wine_run.sh" cmd /c "$(shown walk.bat)" Őr | tr -d '\r')
  check_that "for /f over list in Hungarian, then set each" test "$walked" = $'SET\nSET'
  check_that "  (both lines switched)" bash -c '[ "$(cat "$1/Łódź/Łódź.PLR")" = "$(printf "\xd5r=\"1\"\r")" ]' - "$app/Profiles"
  rm -f "$app/walk.bat"
  setup
  for name in Név Ωμέγα 東京; do
    mkdir -p "$app/Profiles/$name"
    printf 'Sound="1"\nMusic="0"\n' > "$app/Profiles/$name/$name.PLR"
  done
  check "  and set by the name given on the command line" 0 "" "$cli" set Ωμέγα Sound=off Music=on
  check_that "  (its file)" bytes_are "$app/Profiles/Ωμέγα/Ωμέγα.PLR" 'Sound="0"\nMusic="1"\n'
  # On a console (script gives the program a terminal) the names show as they are, not as the
  # console's code page reads their UTF-8 bytes.
  console=$(script -qec "$(printf '%q ' "$cli" list)" /dev/null | sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' | tr -d '\r')
  check_that "a console shows the names" test "$console" = $'Alpha\nbeta\nGamma\nNév\nΩμέγα\n東京'
  # A program folder whose name is outside the ANSI code page.
  mkdir -p "$work/app€"
  euro_cli=$(install_cli "$1" "$work/app€")
  cp -r "$app/Profiles" "$app/config.ini" "$work/app€/"
  check "a program folder named with € finds its profiles" 0 '["Alpha","beta","Gamma","Név","Ωμέγα","東京"]' "$euro_cli" list --json
  check "  and saves them" 0 "" "$euro_cli" set 東京 Music=on
  check_that "  (the file)" bytes_are "$work/app€/Profiles/東京/東京.PLR" 'Sound="1"\nMusic="1"\n'
  check "device names are refused" 1 "" "$cli" set NUL Sound=on
  check_that "  as any name that is not one folder" stderr_is 'optswitch-cli: Invalid profile name "NUL"'

  # Folder names ending in "." or a space are listed, and open and save as the entries listed:
  # the system's path forms would drop those characters and name another entry.
  setup
  rm -rf "$app/Profiles/Gamma"
  mkdir -p "$app/Profiles/trail." "$app/Profiles/space " "$app/Profiles/trail"
  printf 'Sound="1"\r\n' > "$app/Profiles/trail./trail..PLR"
  printf 'Sound="0"\r\n' > "$app/Profiles/space /space .PLR"
  printf 'Sound="0"\r\n' > "$app/Profiles/trail/trail.PLR"
  check "a name ending in a dot or a space is listed" 0 $'Alpha\nbeta\nspace \ntrail\ntrail.' "$cli" list
  check "  shown" 0 $'Sound\ton\tHang\nMusic\t-\t Zene\nExtra\t-\tCsak Alphában' "$cli" show trail.
  check "  and set" 0 "" "$cli" set trail. Sound=off
  check_that "  (its file)" bytes_are "$app/Profiles/trail./trail..PLR" 'Sound="0"\r\n'
  check_that "  (not the one without the dot)" bytes_are "$app/Profiles/trail/trail.PLR" 'Sound="0"\r\n'
  check "  a space too" 0 "" "$cli" set "space " Sound=on
  check_that "  (its file)" bytes_are "$app/Profiles/space /space .PLR" 'Sound="1"\r\n'
  check "show --all reads every one" 0 $'KEY\tAlpha\tbeta\tspace \ttrail\ttrail.\tCAPTION\nSound\ton\toff\ton\toff\toff\tHang\nMusic\toff\ton\t-\t-\t-\t Zene\nExtra\toff\t-\t-\t-\t-\tCsak Alphában' "$cli" show --all

  # A save keeps the file's attributes: hidden and system stay, archive is set as for any write.
  setup
  attributes() { bash "$(dirname "$(readlink -f "$0")")/wine_run.sh" attrib "$(shown "$1")" | tr -d '\r' | cut -c1-10; }
  bash "$(dirname "$(readlink -f "$0")")/wine_run.sh" attrib +h +s "$(shown Profiles/beta/beta.PLR)"
  before_attributes=$(attributes Profiles/beta/beta.PLR)
  check "a hidden system file is saved" 0 "" "$cli" set beta Sound=on
  check_that "  (its bytes)" bytes_are "$app/Profiles/beta/beta.PLR" 'Sound="1"\r\nMusic="1"\r\n'
  after_attributes=$(attributes Profiles/beta/beta.PLR)
  # Wine keeps "system" on any file system it can store it on; "hidden" only where it can too.
  check_that "  and keeps its marks (before: $before_attributes, after: $after_attributes)" \
    test -n "$(tr -cd 'HS' <<<"$before_attributes")" -a "$(tr -cd 'HS' <<<"$after_attributes")" = "$(tr -cd 'HS' <<<"$before_attributes")"
  check_that "  marked for the archive" grep -q A <<<"$after_attributes"

  # Saves at once: ReplaceFile moves the old file away before it moves the new one in, and a writer
  # waiting for the lock meets the name empty for that moment. It waits it out: no writer fails and
  # every change is kept.
  setup
  printf 'ROOT="Profiles\\"\r\nOPTION="Sound,Hang"\r\nOPTION="Music,Zene"\r\nOPTION="Extra,Extra"\r\n' > "$app/config.ini"
  failed_writers=0; lost_changes=0
  for round in $(seq 40); do
    state=$((round % 2)); value=off; [ $state = 1 ] && value=on
    pids=()
    for key in Sound Music Extra; do
      "$cli" set Alpha "$key=$value" 2>>"$work/writers" & pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || failed_writers=$((failed_writers + 1)); done
    bytes_are "$app/Profiles/Alpha/Alpha.PLR" "; Alpha\\nSound=\"$state\"\\nName=\"A\"\\nMusic=\"$state\"\\nExtra=\"$state\"" \
      || lost_changes=$((lost_changes + 1))
  done
  check_that "three writers at once, 40 rounds: none fails" test $failed_writers -eq 0
  [ $failed_writers -eq 0 ] || sed 's/^/    /' "$work/writers" | sort | uniq -c
  check_that "  and every change is kept" test $lost_changes -eq 0
fi

# Windows: a profile typed in another letter case is the folder on disk, and a save keeps the
# file's name as it is there (a case-sensitive place would otherwise no longer find it).
if $windows; then
  setup
  check "a profile typed in another letter case is set" 0 "" "$cli" set ALPHA Sound=off
  check_that "  and its file keeps its name" test "$(ls "$app/Profiles/Alpha")" = "Alpha.PLR"
  check_that "  (its content)" grep -q 'Sound="0"' "$app/Profiles/Alpha/Alpha.PLR"
  check "  the dry run names the file as on disk" 0 "$(shown Profiles/Alpha/Alpha.PLR)$tab" sh -c '"$1" set --dry-run aLPHA Sound=on | head -n 1 | cut -c5-' - "$cli"
  check "  and show reads it" 0 $'Sound\toff\tHang\nMusic\toff\t Zene\nExtra\toff\tCsak Alphában' "$cli" show alpha
fi

# config.ini and profiles as Windows editors save them, and config.ini's typos.
setup
printf '\xef\xbb\xbfROOT="Profiles"\r\nOPTION=",x"\r\nOPTION="Sound,Hang"\r\nOPTION="Sound,again"\r\n' > "$app/config.ini"
check "a config.ini with a byte-order mark and a ROOT without its separator" 0 $'Alpha\nbeta\nGamma' "$cli" list
check_that "  warns about its typos on standard error" stderr_is $'optswitch-cli: warning: config.ini line 2: an OPTION with an empty key is left out\noptswitch-cli: warning: config.ini line 4: the option key "Sound" is declared again (first on line 3)'
printf 'ROOT="Profiles\\"\r\noption="Sound,Hang"\r\nOPTION=" Music,Zene"\r\n' > "$app/config.ini"
check "a key in another letter case and a key with a space" 0 $'Alpha\nbeta\nGamma' "$cli" list
check_that "  are warned about, each with its line" stderr_is $'optswitch-cli: warning: config.ini line 2: "option" is not read: write OPTION in capitals\noptswitch-cli: warning: config.ini line 3: the option key " Music" has a space before it, so it never matches a profile line (a line\'s key is read without the spaces around it)'
printf 'ROOT="Profiles\\"\r\nOPTION="Sound,Hang"\r\n' | iconv -f UTF-8 -t UTF-16LE > "$app/config.ini"
"$cli" list > /dev/null 2> "$work/stderr"
check_that "config.ini in UTF-16 without its byte-order mark is said, before what it leads to" grep -q '^optswitch-cli: warning: config.ini line 1: config.ini looks like UTF-16 without a byte-order mark' "$work/stderr"
printf '\xff\xfeR\0O\0O\0T\0=\0"\0P\0r\0o\0f\0i\0l\0e\0s\0\\\0"\0\r\0\n\0O\0P\0T\0I\0O\0N\0=\0"\0M\0u\0s\0i\0c\0,\0Z\0e\0n\0e\0"\0' > "$app/config.ini"
check "a config.ini in UTF-16 is read as text" 0 $'Music\ton\tZene' "$cli" show beta
: > "$app/config.ini"
for i in $(seq 1 103); do printf 'OPTION="Opt%d,Option %d"\r\n' $i $i >> "$app/config.ini"; done
printf 'ROOT="Profiles\\"\r\n' >> "$app/config.ini"
check "an option past the table's 101" 1 "" "$cli" set beta Opt102=on
check_that "  is named as such" stderr_is $'optswitch-cli: warning: config.ini line 102: 2 more OPTION lines from here on are left out: the table holds 101 options\noptswitch-cli: Unknown option "Opt102": config.ini declares it past the 101 options the table holds'
setup
printf '\xef\xbb\xbfSound="1"\r\nMusic="0"\r\n' > "$app/Profiles/beta/beta.PLR"
check "a profile with a byte-order mark shows its first line" 0 $'Sound\ton\tHang\nMusic\toff\t Zene\nExtra\t-\tCsak Alphában' "$cli" show beta
check "  and sets it" 0 "" "$cli" set beta Sound=off
check_that "  keeping the mark" bytes_are "$app/Profiles/beta/beta.PLR" '\357\273\277Sound="0"\r\nMusic="0"\r\n'
printf '\xff\xfeS\0o\0u\0n\0d\0=\0"\0\x31\0"\0' > "$app/Profiles/beta/beta.PLR"
before=$(fingerprint)
check "a profile in UTF-16 is refused" 1 "" "$cli" set beta Sound=off
check_that "  saying so" stderr_is "optswitch-cli: Cannot open file \"$(shown Profiles/beta/beta.PLR)\". The file is UTF-16 text (Notepad's \"Unicode\"); save it as UTF-8 or ANSI"
check_that "  and writes nothing" test "$(fingerprint)" = "$before"

# A large file read in many pieces: line breaks cut by the reader's 64 KB buffer (a CR LF split
# between two reads, a CR alone at the end of one), and a diff far larger than what is kept in
# memory. The diff still patches a copy into exactly what set writes.
setup
buffer=$((64 * 1024))
{
  printf 'Sound="1"\n'
  head -c $((buffer - 11)) /dev/zero | tr '\0' 'x'; printf '\r\n'  # the CR is the first read's last byte, its LF the next read's first
  head -c $((buffer - 2)) /dev/zero | tr '\0' 'y'; printf '\r'     # a CR alone that ends the second read
  printf 'z\n'
  for i in $(seq 40000); do printf 'Line%05d="value"\n' "$i"; done
  printf 'Music="0"'
} > "$app/Profiles/Alpha/Alpha.PLR"
cp "$app/Profiles/Alpha/Alpha.PLR" "$work/patched/by-patch"
"$cli" set --dry-run Alpha Sound=off Music=on > "$work/diff"
patch --quiet "$work/patched/by-patch" < "$work/diff" > "$work/patch-output" 2>&1
"$cli" set Alpha Sound=off Music=on
check_that "a large diff across the reader's pieces patches a copy into what set writes" cmp "$work/patched/by-patch" "$app/Profiles/Alpha/Alpha.PLR"

# Memory does not grow with a line's length: a profile holding one 64 MB line between two option
# lines is shown, set and previewed within a 32 MB address-space limit, and the preview's diff
# still patches a copy into exactly what set writes. Skipped where the limit leaves no room to
# start at all (a build with the address sanitizer reserves far more).
if ! $windows && (ulimit -v 32768; "$cli" --version > /dev/null 2>&1); then
  setup
  long_file="$app/Profiles/Alpha/Alpha.PLR"
  { printf 'Sound="1"\n'; head -c $((64 * 1024 * 1024)) /dev/zero | tr '\0' 'x'; printf '\nMusic="0" ; x\n'; } > "$long_file"
  within_32_mb() { (ulimit -v 32768; "$@"); }
  check "show of a 64 MB line within 32 MB" 0 $'Sound\ton\tHang\nMusic\toff\t Zene\nExtra\t-\tCsak Alphában' within_32_mb "$cli" show Alpha
  within_32_mb "$cli" set --dry-run Alpha Sound=off Music=on > "$work/long-diff" 2>"$work/stderr"; status=$?
  check_that "the dry run of it within 32 MB" test "$status" -eq 0
  check_that "  shows the 64 MB line as context" test "$(wc -c < "$work/long-diff")" -gt $((64 * 1024 * 1024))
  cp "$long_file" "$work/patched/long"
  patch --quiet "$work/patched/long" < "$work/long-diff" > "$work/patch-output" 2>&1
  check "set of it within 32 MB" 0 "" within_32_mb "$cli" set Alpha Sound=off Music=on
  check_that "  changes the two option lines alone" cmp <(head -c 10 "$long_file"; tail -c 10 "$long_file") <(printf 'Sound="0"\nMusic="1"\n')
  check_that "  and the diff patches a copy into the same bytes" cmp "$work/patched/long" "$long_file"
  rm -f "$long_file" "$work/patched/long" "$work/long-diff"
fi

if ! $windows; then
  # Failures are never reported as success: output that cannot be written, a root that cannot be
  # read, a name that names no folder.
  setup
  for command in "list" "show --all --json" "set --dry-run Alpha Sound=off" "--help"; do
    "$cli" $command > /dev/full 2>"$work/stderr"; status=$?
    check_that "'$command' to a full disk is an error" test "$status" -eq 1
    check_that "  saying so" test "$(tail -n 1 "$work/stderr")" = "optswitch-cli: Cannot write standard output. No space left on device"
  done
  for i in $(seq 400); do mkdir -p "$app/Profiles/A-long-profile-name-to-make-the-list-longer-$i"; done
  (ulimit -f 4; "$cli" list > "$work/list.out" 2>"$work/stderr"); status=$?
  check_that "output cut by the file size limit is an error" test "$status" -eq 1
  check_that "  saying so" stderr_is "optswitch-cli: Cannot write standard output. File too large"
  setup
  check "an empty profile name is refused" 1 "" "$cli" set "" Sound=on
  check_that "  before any file is touched" test ! -e "$app/Profiles/.PLR"
  check_that "  saying so" stderr_is 'optswitch-cli: Invalid profile name ""'
  if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    # A root the user may enter but not read (mode 300) would list as empty.
    chmod 755 "$work"; chmod -R a+rX "$app"; chmod 300 "$app/Profiles"
    for command in "list" "show --all" "set --all Sound=off"; do
      setpriv --reuid=nobody --regid=nogroup --clear-groups "$cli" $command > "$work/out" 2>"$work/stderr"; status=$?
      check_that "'$command' in a root that cannot be read is an error" test "$status" -eq 1 -a ! -s "$work/out"
      check_that "  the open error" stderr_is "optswitch-cli: Cannot open file \"$app/Profiles/\". Permission denied"
    done
    chmod 755 "$app/Profiles"
  fi
fi

finish
