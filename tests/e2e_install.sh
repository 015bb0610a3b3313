#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The programs as a user gets them: installed with `cmake --install` into a temporary prefix, as
# the Debian package (checked with lintian, installed with apt-get, run, removed), and as the
# portable .tar.gz unpacked into a temporary folder. Each installed program is run: the window's
# start-up on a virtual display (Xvfb), optswitch-cli's list, show and set on real files.
# Usage: e2e_install.sh BUILD_FOLDER (configured and built)
set -u
build=$(readlink -f "$1")
tests=$(cd "$(dirname "$0")" && pwd)
close_window="$build/tests/x11_close_window"
source "$tests/e2e_common.sh"
pids=()
package_installed=

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

on_exit 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done'
on_exit '[ -z "$package_installed" ] || $sudo apt-get remove -y -qq -o DPkg::Lock::Timeout=120 --purge optswitch >/dev/null 2>&1'
start_display
export QT_QPA_PLATFORM=xcb
# The per-user folder is the test's own: the user's real settings must not count.
export XDG_CONFIG_HOME="$work/config-home"

demo_profiles=$'Anna\nBence\nCsilla\nVend\xc3\xa9g'

# The window's start-up: the window "Config" appears; closing it ends the program with status 0.
window_starts() { # PROGRAM ARGUMENT...
  "$@" 2>"$work/window-stderr" &
  local pid=$! window=
  pids+=($pid)
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$pid" --name '^Config$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "  no window; standard error:"; sed 's/^/    /' "$work/window-stderr"
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    return 1
  fi
  "$close_window" "$window"
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  wait "$pid"
}

# optswitch-cli on a copy of a demo folder: list, show, then set one option and compare the bytes.
cli_works() { # CLI DEMO_FOLDER
  local cli=$1 demo=$2 folder
  folder=$(mktemp -d "$work/demo.XXXX")
  cp -r "$demo/." "$folder/"
  chmod -R u+w "$folder"
  same_text "$("$cli" --dir "$folder" list)" "$demo_profiles" || return 1
  same_text "$("$cli" --dir "$folder" show Anna | head -n 2)" $'AutoSave\toff\tAutomatikus ment\xc3\xa9s\nSound\toff\tHangok' \
    || return 1
  "$cli" --dir "$folder" set Anna AutoSave=on Music=off || return 1
  same_text "$(diff "$demo/Profiles/Anna/Anna.PLR" "$folder/Profiles/Anna/Anna.PLR" | tr -d '\r')" \
    $'5c5\n< AutoSave="0"\n---\n> AutoSave="1"\n7c7\n< Music="1"\n---\n> Music="0"'
}

# Every option that --help names appears in the rendered manual page.
man_page_matches_help() { # PROGRAM PAGE
  local page option missing=0
  page=$(MANWIDTH=200 man --warnings -l "$2" 2>"$work/man-warnings") || return 1
  [ -s "$work/man-warnings" ] && { echo "  man warns:"; cat "$work/man-warnings"; return 1; }
  for option in $("$1" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$page" || { echo "  $2 lacks $option"; missing=1; }
  done
  grep -q "^SYNOPSIS" <<<"$page" && [ $missing -eq 0 ]
}

# The sections that --help leaves out (the config.ini format with its encodings and warnings, the
# files, examples), on a page that renders in 80 columns without a warning.
man_page_tells_the_configuration() { # PAGE
  local page section text
  page=$(MANWIDTH=80 man --warnings -l "$1" 2>"$work/man-warnings") || return 1
  [ -s "$work/man-warnings" ] && { echo "  man warns:"; cat "$work/man-warnings"; return 1; }
  for section in CONFIGURATION FILES EXAMPLES; do
    grep -qx "$section" <<<"$page" || { echo "  $1 lacks the section $section"; return 1; }
  done
  page=$(tr -s ' \n' '  ' <<<"$page") # a phrase may be broken across lines
  for text in 'ROOT="FOLDER\"' 'OPTION="KEY,Caption"' 'UTF-8 byte-order mark' 'UTF-16' 'OPTION=",x"' \
              'OPTION="Sound"' 'holds a double quote' 'a key twice' 'past 101 options' 'get their closing separator' \
              '--dir FOLDER' '$XDG_CONFIG_HOME/optswitch/config.ini' 'ROOT/NAME/NAME.PLR' '$XDG_STATE_HOME/optswitch/' \
              '/share/optswitch/demo/'; do
    grep -qF -- "$text" <<<"$page" || { echo "  $1 lacks \"$text\""; return 1; }
  done
}

# Every optswitch-cli command line in the page's EXAMPLES is one the program takes: none is a usage
# error (status 2). They run where no config.ini is found, so that nothing is changed.
examples_are_taken() { # PROGRAM PAGE
  local line words status count=0
  while read -r line; do
    read -ra words <<<"$line"
    HOME="$work/no-home" XDG_CONFIG_HOME="$work/no-home" "$1" "${words[@]:1}" >/dev/null 2>"$work/example-stderr"
    status=$?
    [ $status -ne 2 ] || { echo "  not taken: $line"; cat "$work/example-stderr"; return 1; }
    count=$((count + 1))
  done < <(MANWIDTH=200 man -l "$2" 2>/dev/null | sed -n '/^EXAMPLES/,/^[A-Z]/p' | sed -n 's/^ \+\(optswitch-cli .*\)/\1/p')
  [ $count -ge 3 ]
}

# Completion as bash asks for it: the words on the line, the last one being completed.
completes() { # COMPLETION_FILE EXPECTED WORD...
  local file=$1 expected=$2; shift 2
  same_text "$(bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _optswitch_cli
                        printf "%s\n" "${COMPREPLY[@]}"' - "$file" "$@")" "$expected"
}

echo "== cmake --install into a temporary prefix"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/optswitch bin/optswitch-cli share/applications/org.optswitch.optswitch.desktop \
            share/metainfo/org.optswitch.optswitch.metainfo.xml share/icons/hicolor/scalable/apps/optswitch.svg \
            share/man/man1/optswitch.1.gz share/man/man1/optswitch-cli.1.gz \
            share/bash-completion/completions/optswitch-cli share/optswitch/demo/config.ini \
            share/doc/optswitch/copyright; do
  check "installed: $file" test -s "$prefix/$file"
done
check "desktop-file-validate accepts the desktop entry" \
  desktop-file-validate "$prefix/share/applications/org.optswitch.optswitch.desktop"
check "appstreamcli accepts the metainfo" \
  appstreamcli validate --no-net --pedantic --no-color "$prefix/share/metainfo/org.optswitch.optswitch.metainfo.xml" >/dev/null
check "the desktop entry starts the installed program" \
  grep -qx "Exec=optswitch" "$prefix/share/applications/org.optswitch.optswitch.desktop"
for program in optswitch optswitch-cli; do
  check "man page $program(1) renders and names every option of --help" \
    man_page_matches_help "$prefix/bin/$program" "$prefix/share/man/man1/$program.1.gz"
  check "man page $program(1) tells the config.ini format, the files and examples" \
    man_page_tells_the_configuration "$prefix/share/man/man1/$program.1.gz"
done
check "the examples of optswitch-cli(1) are command lines it takes" \
  examples_are_taken "$prefix/bin/optswitch-cli" "$prefix/share/man/man1/optswitch-cli.1.gz"

check "installed optswitch-cli: list, show and set on the installed demo" \
  cli_works "$prefix/bin/optswitch-cli" "$prefix/share/optswitch/demo"
check "installed optswitch --dir: the window starts on the installed demo" \
  window_starts "$prefix/bin/optswitch" --dir "$prefix/share/optswitch/demo"

# Installed, the program's folder holds no config.ini: the per-user one is read. Its ROOT is an
# absolute path, used as it stands.
mkdir -p "$XDG_CONFIG_HOME/optswitch" "$work/elsewhere"
cp -r "$prefix/share/optswitch/demo/Profiles" "$work/elsewhere/"
sed "s|^ROOT=.*|ROOT=\"$work/elsewhere/Profiles/\"|" "$prefix/share/optswitch/demo/config.ini" \
  > "$XDG_CONFIG_HOME/optswitch/config.ini"
check "without --dir, optswitch-cli reads the per-user config.ini and its absolute ROOT" \
  same_text "$("$prefix/bin/optswitch-cli" list)" "$demo_profiles"
check "without --dir, the window reads the per-user config.ini" window_starts "$prefix/bin/optswitch"
rm -r "$XDG_CONFIG_HOME/optswitch"
"$prefix/bin/optswitch-cli" list >/dev/null 2>"$work/stderr"
check "no config.ini anywhere: optswitch-cli fails" test $? -eq 1
check "  and standard error names both folders looked in" grep -qF \
  "config.ini is in none of these folders: \"$prefix/bin/\", \"$XDG_CONFIG_HOME/optswitch/\"" "$work/stderr"

completion="$prefix/share/bash-completion/completions/optswitch-cli"
cli="$prefix/bin/optswitch-cli"
demo="$prefix/share/optswitch/demo"
check "completion: the commands" completes "$completion" $'show\nset' "$cli" s
check "completion: the profile names of the --dir folder" completes "$completion" "$demo_profiles" "$cli" --dir "$demo" show ''
check "completion: the option keys of the profile" completes "$completion" $'Sound=\nSubtitles=\nShowFPS=' \
  "$cli" --dir "$demo" set Anna S
check "completion: on and off" completes "$completion" $'Music=on\nMusic=off' "$cli" --dir "$demo" set --all Music=
spaced="$work/spaced"
mkdir -p "$spaced/Profiles/Two words"
printf 'ROOT="Profiles\\"\r\nOPTION="Sound,Hang"\r\n' > "$spaced/config.ini"
printf 'Sound="1"\r\n' > "$spaced/Profiles/Two words/Two words.PLR"
check "completion: a profile name with a space comes quoted for the shell" \
  completes "$completion" 'Two\ words' "$cli" --dir "$spaced" show T
check "  and its option keys complete after it" completes "$completion" 'Sound=' "$cli" --dir "$spaced" set 'Two\ words' S
check "completion: the options of set" completes "$completion" $'--dry-run\n--dir' "$cli" set --d

echo "== the Debian package"
packages="$work/packages"
(cd "$build" && cpack -G DEB -B "$packages" >"$work/cpack-deb.log" 2>&1) || { cat "$work/cpack-deb.log"; exit 1; }
deb=$(ls "$packages"/optswitch_*.deb)
check "cpack built the .deb" test -s "$deb"
check "its dependencies are computed (dpkg-shlibdeps)" \
  bash -c 'dpkg-deb -f "$1" Depends | grep -q "libqt6widgets6" && dpkg-deb -f "$1" Depends | grep -q "libc6"' - "$deb"
lintian --fail-on error --display-info "$deb" >"$work/lintian.log" 2>&1
check "lintian finds no error" test $? -eq 0
grep -E '^[EW]:' "$work/lintian.log" | sed 's/^/  lintian: /'
for tag in hardening-no-bindnow hardening-no-fortify-functions hardening-no-relro hardening-no-pie \
           binary-has-unneeded-section unstripped-binary-or-object; do
  check "lintian does not report $tag" bash -c '! grep -w -- "$1" "$2"' - "$tag" "$work/lintian.log"
done

# The binaries as packaged: hardened, stripped, and the version of the build everywhere.
unpacked_deb="$work/deb-contents"
dpkg-deb -x "$deb" "$unpacked_deb"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
for flags in "$build"/src/{core,window,qt,cli}/CMakeFiles/*.dir/flags.make; do
  check "built with _FORTIFY_SOURCE=3, the stack protector, stack clash and control-flow protection: ${flags#$build/}" \
    bash -c 'for flag in -D_FORTIFY_SOURCE=3 -fstack-protector-strong -fstack-clash-protection -fcf-protection; do
               grep -q -- "$flag" "$1" || exit 1; done' - "$flags"
done
# Every object of ours that the programs link carries the IBT and SHSTK marks that -fcf-protection gives.
for objects in "$build"/src/{core,window,qt}/lib*.a "$build"/src/{cli,qt}/CMakeFiles/{optswitch-cli,optswitch}.dir/*.o; do
  [ -e "$objects" ] || continue
  notes=$(readelf -n "$objects")
  files=$( (readelf -h "$objects" 2>/dev/null | grep -c '^File:') || true)
  [ "$files" -gt 0 ] || files=1 # a lone object file
  check "built for control-flow protection (IBT, SHSTK): ${objects#$build/}" \
    test "$files" -eq "$(grep -c 'x86 feature: IBT, SHSTK' <<<"$notes")"
done
# The linker marks a program IBT and SHSTK compatible only when told to (-z ibt, -z shstk), since
# the C library's start-up files carry no marks; what makes that true (cmake/hardening.cmake) is
# checked here: linked again without those options, each program reports no other object without
# the marks, and the packaged programs name no DT_INIT or DT_FINI (the start-up files' _init and
# _fini, which lack the ENDBR64 that an indirect call needs, are never called).
unmarked_objects() { # PROGRAM: the objects the linker reports without the IBT and SHSTK marks
  local link
  link=$(echo "$build"/src/*/CMakeFiles/"$1".dir/link.txt)
  (cd "$(dirname "$link")/../.." &&
   eval "$(sed 's/-Wl,-z,ibt,-z,shstk,/-Wl,/; s/ -o [^ ]*/ -o "$work\/relinked"/' "$link") -Wl,-z,cet-report=warning" 2>&1) |
    sed -n 's|^.*/\([^/]*\): warning: missing IBT and SHSTK properties$|\1|p' | sort | tr '\n' ' '
}
for program in optswitch optswitch-cli; do
  binary="$unpacked_deb/usr/bin/$program"
  check "$program: linked without the marks there are only the C library's start-up files" \
    same_text "$(unmarked_objects "$program")" "Scrt1.o crti.o crtn.o "
  check "  the packaged $program names no DT_INIT or DT_FINI" bash -c '! readelf -d "$1" | grep -E "\((INIT|FINI)\)"' - "$binary"
  check "hardening-check passes on the packaged $program" hardening-check --quiet "$binary"
  check "  it holds no symbol table, debug information or compiler notes" \
    bash -c '! readelf -S "$1" | grep -E "\.(symtab|debug_[a-z]+|comment) "' - "$binary"
  check "  $program --version names the build's version" same_text "$("$binary" --version)" "$program $version"
done
check "the package's version is the build's" same_text "$(dpkg-deb -f "$deb" Version)" "$version"
check "the package's file name carries it" test -e "$packages/optswitch_${version}_amd64.deb"
check "the AppStream release entry is this version, dated as in CHANGELOG.md" \
  grep -q "<release version=\"$version\" date=\"$(sed -n "s/^## \[$version\] - //p" "$tests/../CHANGELOG.md")\"/>" \
  "$unpacked_deb/usr/share/metainfo/org.optswitch.optswitch.metainfo.xml"
check "the Debian changelog's entry is this version" \
  bash -c 'zcat "$1" | head -n 1 | grep -q "^optswitch ($2) "' - "$unpacked_deb/usr/share/doc/optswitch/changelog.gz" "$version"
for program in optswitch optswitch-cli; do
  check "man page $program(1) names the version" \
    bash -c 'zcat "$1" | grep -q "^\.TH .*$2"' - "$unpacked_deb/usr/share/man/man1/$program.1.gz" "$version"
done
check "the copyright file is machine-readable and names MIT and BSD-3-Clause" \
  bash -c 'f=$1/usr/share/doc/optswitch/copyright; head -n 1 "$f" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" &&
           grep -qx "License: MIT" "$f" && grep -qx "License: BSD-3-Clause" "$f"' - "$unpacked_deb"
check "the AppStream metadata names the project's licence" \
  grep -q "<project_license>MIT</project_license>" "$unpacked_deb/usr/share/metainfo/org.optswitch.optswitch.metainfo.xml"

if DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=120 "$deb" >"$work/apt.log" 2>&1; then
  package_installed=1
  check "apt-get installs the package" test -x /usr/bin/optswitch
  check "the package's optswitch-cli: list, show and set" cli_works /usr/bin/optswitch-cli /usr/share/optswitch/demo
  check "the package's window starts" window_starts /usr/bin/optswitch --dir /usr/share/optswitch/demo
  check "man finds optswitch-cli(1)" test "$(man -w optswitch-cli)" = /usr/share/man/man1/optswitch-cli.1.gz
  check "the package's completion" completes /usr/share/bash-completion/completions/optswitch-cli \
    "$demo_profiles" /usr/bin/optswitch-cli --dir /usr/share/optswitch/demo show ''
  DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq -o DPkg::Lock::Timeout=120 --purge optswitch >/dev/null 2>&1
  check "apt-get removes it again" test ! -e /usr/bin/optswitch
  package_installed=
else
  check "apt-get installs the package" false
  cat "$work/apt.log"
fi

echo "== the portable .tar.gz"
(cd "$build" && cpack -G TGZ -B "$packages" >"$work/cpack-tgz.log" 2>&1) || { cat "$work/cpack-tgz.log"; exit 1; }
mkdir "$work/unpacked"
tar -xzf "$packages"/optswitch-*-portable-*.tar.gz -C "$work/unpacked"
check "it unpacks to one folder" test "$(ls "$work/unpacked" | wc -l)" -eq 1
portable=$(echo "$work/unpacked"/*)
check "holding both programs, config.ini, Profiles and the LICENSE" \
  same_text "$(ls "$portable")" $'LICENSE\nProfiles\nconfig.ini\noptswitch\noptswitch-cli'
check "its optswitch-cli reads the config.ini beside it" same_text "$(cd / && "$portable/optswitch-cli" list)" "$demo_profiles"
"$portable/optswitch-cli" set Bence Music=on && grep -q 'Music="1"' "$portable/Profiles/Bence/Bence.PLR"
check "  and sets an option in its own Profiles" test $? -eq 0
check "its window starts there" window_starts "$portable/optswitch"

finish
