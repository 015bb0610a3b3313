#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End to end: the bash completion of optswitch-cli (packaging/optswitch-cli.bash) asking the built
# program, on real folders: what it offers is what the command accepts, and names are bytes.
# Usage: e2e_completion.sh PATH_TO_OPTSWITCH_CLI
set -u
cli=$(readlink -f "$1")
completion="$(dirname "$(readlink -f "$0")")/../packaging/optswitch-cli.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir="$work/app"
passed=0
failed=0

profile() { # NAME(printf format) CONTENT
  local name
  name=$(printf -- "$1")
  mkdir -p "$dir/Profiles/$name"
  printf "$2" > "$dir/Profiles/$name/$name.PLR"
}
mkdir -p "$dir/Profiles"
printf 'ROOT="Profiles\\"\r\nOPTION="Sound,Hang"\r\nOPTION="Music,Zene"\r\n' > "$dir/config.ini"
profile 'Anna' 'Sound="1"\r\nMusic="0"\r\n'
profile 'N\xe9v' 'Sound="1"\r\n'          # Windows-1250, not UTF-8
profile 'Two\nlines' 'Music="1"\r\n'
profile 'Two words' 'Sound="1"\r\n'
profile -h 'Music="1"\r\n'

# What completion offers for the last of WORD... (the words after the program), one a line.
offered() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}; _optswitch_cli
           printf "%s\n" "${COMPREPLY[@]}"' - "$completion" "$cli" --dir "$dir" "$@"
}
# The same, each offer as the bytes the shell passes once it is on the line, in hex.
offered_bytes() {
  local offer value
  while IFS= read -r offer; do
    [ -z "$offer" ] && continue
    eval "value=$offer"
    printf '%s' "$value" | od -An -tx1 | tr -d ' \n'
    echo
  done < <(offered "$@")
}
hex() { printf -- "$1" | od -An -tx1 | tr -d ' \n'; }

check() { # NAME EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1)); echo "PASS: $1"
  else
    failed=$((failed + 1)); echo "FAIL: $1"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | sed 's/^/    /'
  fi
}

check "the commands" $'show\nset' "$(offered s)"
check "every profile, each as its exact bytes" \
  "$(printf '%s\n' "$(hex -h)" "$(hex Anna)" "$(hex 'N\xe9v')" "$(hex 'Two\nlines')" "$(hex 'Two words')")" \
  "$(offered_bytes show '')"
check "a name that is not UTF-8 completes to itself" "$(hex 'N\xe9v')" "$(offered_bytes show N)"
check "  and the keys of its profile complete after it" 'Sound=' "$(offered set "$(printf '%q' "$(printf 'N\xe9v')")" S)"
check "a name with a newline: one offer, exact" "$(printf '%s\n' "$(hex 'Two\nlines')" "$(hex 'Two words')")" "$(offered_bytes show Two)"
check "a name with a space, partly typed with its backslash" 'Two\ words' "$(offered show 'Two\ w')"
check "after --, a profile named like an option: its keys, not the help" 'Music=' "$(offered set -- -h '')"
check "after --, --all is a profile: no such profile, nothing offered" '' "$(offered set -- --all '')"
check "set --all: the keys of every profile, no column header" $'Sound=\nMusic=' "$(offered set --all '')"
check "on and off" $'Music=on\nMusic=off' "$(offered set Anna Music=)"
check "the options of set" $'--dry-run\n--dir' "$(offered set --d)"

# In a real interactive bash on a pseudo-terminal, where bash cuts the line into words itself (at
# "=" and ":" too) and readline puts the offers in: what each typed line becomes after Tab (and
# after Ctrl-O, bound to menu-complete, which puts in one offer after the other). With the
# bash-completion package loaded and without it.
folder="$work/Fold er"
mkdir -p "$folder/Profiles" "$work/bin"
cp "$dir/config.ini" "$folder/"
for name in Anna 'Two words' 'Key=Val:ue' "$(printf 'N\xe9v')"; do
  mkdir -p "$folder/Profiles/$name"
  printf 'Sound="1"\r\nMusic="0"\r\n' > "$folder/Profiles/$name/$name.PLR"
done
ln -s "$cli" "$work/bin/optswitch-cli"
typed=( # KEYS (Tab is \t, Ctrl-O is \x0f) | the line it becomes
  'optswitch-cli --dir=Fo\t|optswitch-cli --dir=Fold\ er/'
  'optswitch-cli --dir Fo\t|optswitch-cli --dir Fold\ er/'
  'optswitch-cli --dir=Fold\ er set Anna So\t|optswitch-cli --dir=Fold\ er set Anna Sound='
  'optswitch-cli --dir=Fold\ er set Anna Sound=\t|optswitch-cli --dir=Fold\ er set Anna Sound=o'
  'optswitch-cli --dir=Fold\ er set Anna Sound=of\t|optswitch-cli --dir=Fold\ er set Anna Sound=off '
  'optswitch-cli --dir=Fold\ er set Anna Sound=o\x0f|optswitch-cli --dir=Fold\ er set Anna Sound=off '
  'optswitch-cli --dir=Fold\ er set Anna Sound=o\x0f\x0f|optswitch-cli --dir=Fold\ er set Anna Sound=on '
  'optswitch-cli --dir=Fold\ er set Anna Sound=off Mu\t|optswitch-cli --dir=Fold\ er set Anna Sound=off Music='
  'optswitch-cli --dir "Fold er" set Anna Sound=\t|optswitch-cli --dir "Fold er" set Anna Sound=o'
  'optswitch-cli --dir "Fold er" set --all Music=of\t|optswitch-cli --dir "Fold er" set --all Music=off '
  'optswitch-cli --dir=Fold\ er show Tw\t|optswitch-cli --dir=Fold\ er show Two\ words '
  'optswitch-cli --dir=Fold\ er set Two\ w\t|optswitch-cli --dir=Fold\ er set Two\ words '
  'optswitch-cli --dir=Fold\ er set Two\ words Mu\t|optswitch-cli --dir=Fold\ er set Two\ words Music='
  'optswitch-cli --dir=Fold\ er show Key=V\t|optswitch-cli --dir=Fold\ er show Key=Val:ue '
  'optswitch-cli --dir=Fold\ er show Key=Val:\t|optswitch-cli --dir=Fold\ er show Key=Val:ue '
  'optswitch-cli --dir=Fold\ er set Key=Val:ue Sound=of\t|optswitch-cli --dir=Fold\ er set Key=Val:ue Sound=off '
  "optswitch-cli --dir=Fold\\ er show N\\t|optswitch-cli --dir=Fold\\ er show \$'N\\351v' "
)
keys=() expected=
for case in "${typed[@]}"; do
  keys+=("${case%%|*}")
  expected+="${case#*|}"$'\n'
done
setup="PATH=$(printf %q "$work/bin"):\$PATH; cd $(printf %q "$work"); source $(printf %q "$completion")"
bash_completion=/usr/share/bash-completion/bash_completion
for loaded in without with; do
  if [ $loaded = with ]; then
    if [ ! -f $bash_completion ]; then echo "SKIP: the bash-completion package is not installed"; continue; fi
    setup="source $bash_completion; $setup"
  fi
  became=$(LC_ALL=C.UTF-8 python3 "$(dirname "$(readlink -f "$0")")/terminal_bash.py" "$setup" "${keys[@]}" 2>&1)$'\n'
  check "in a terminal, $loaded bash-completion: each line as Tab leaves it" "$expected" "$became"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
