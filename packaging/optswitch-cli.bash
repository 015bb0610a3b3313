# SPDX-License-Identifier: MIT
# bash completion for optswitch-cli: its commands and options, the profile names and the option
# keys of the folder in use (the one given with --dir, else the one the program itself reads),
# read by asking the program as typed on the command line. Names and keys are read from its JSON,
# which keeps their exact bytes, and offered quoted for the shell, so that a name that is not
# UTF-8 (a folder made on Windows) completes to itself.

_optswitch_cli_values() # WORD...: adds to COMPREPLY those that begin with the current word
{
    local word
    for word in "$@"; do
        [[ $word == "$cur"* ]] && COMPREPLY+=("$word")
    done
}

_optswitch_cli_json_strings() # JSON: prints each string, as its bytes, after "K " (an object's key) or "V " (a value), and "N" for null, NUL-ended
{
    local LC_ALL=C # one byte at a time; UTF-8 passes through as it is
    local json=$1 i n=${#1} c text= inside= byte
    for ((i = 0; i < n; i++)); do
        c=${json:i:1}
        if [[ -z $inside ]]; then
            [[ $c == '"' ]] && inside=1 text=
            [[ ${json:i:4} == null ]] && printf 'N\0'
            continue
        fi
        if [[ $c == "\\" ]]; then
            ((i++))
            c=${json:i:1}
            case $c in
                u) # a control character (\u00XX) or a byte that is not UTF-8 (\udcXX)
                    printf -v byte "\\x${json:i+3:2}"
                    text+=$byte
                    ((i += 4))
                    ;;
                n) text+=$'\n' ;;
                t) text+=$'\t' ;;
                r) text+=$'\r' ;;
                *) text+=$c ;;
            esac
        elif [[ $c == '"' ]]; then
            inside=
            [[ ${json:i+1:1} == : ]] && printf 'K %s\0' "$text" || printf 'V %s\0' "$text"
        else
            text+=$c
        fi
    done
}

_optswitch_cli_quoted() # NAME...: adds to COMPREPLY, quoted for the shell, those that begin with the current word
{
    local name typed
    typed=$(_optswitch_cli_unquoted "$cur")
    for name in "$@"; do
        [[ $name == "$typed"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
    done
}

_optswitch_cli_unquoted() # WORD: the word as the shell will pass it (backslashes and quotes taken off)
{
    local word=$1
    # $'...' (as completion offers a name with control characters or bytes that are not UTF-8)
    if [[ $word =~ ^\$\'([^\'\\]|\\.)*\'$ ]]; then
        eval "word=$word"
        printf '%s' "$word"
        return
    fi
    [[ $word == \'*\' || $word == \"*\" ]] && word=${word:1:${#word}-2}
    word=${word//\\\\/$'\x01'}
    word=${word//\\/}
    printf '%s' "${word//$'\x01'/\\}"
}

_optswitch_cli_words() # sets words and cword: COMP_WORDS joined again where bash cut a word at "=" or ":"
{
    # Bash cuts words at the characters of COMP_WORDBREAKS ("Sound=o" comes as "Sound" "=" "o",
    # "--dir=F" as "--dir" "=" "F"), while the program sees one word. A piece made of "=" and ":"
    # alone is joined to its neighbours when no blank stands between them on the line. Readline
    # puts a completion in place of the text after the last such break only: `strip` is the part
    # of the current word before it, which every offer loses before it is handed back.
    local line=${COMP_LINE:0:COMP_POINT} at=0 i piece gap previous=
    words=() cword=0 strip=
    for ((i = 0; i <= COMP_CWORD && i < ${#COMP_WORDS[@]}; i++)); do
        piece=${COMP_WORDS[i]}
        gap=
        while [[ ${line:at:1} == [[:blank:]] || ${line:at:1} == $'\n' ]]; do
            gap=1
            ((at++))
        done
        if [[ ${line:at:${#piece}} == "$piece" ]]; then
            at=$((at + ${#piece}))
        else
            gap=1
        fi
        if ((i > 0)) && [[ -z $gap && ($piece =~ ^[=:]+$ || $previous =~ ^[=:]+$) ]]; then
            ((i == COMP_CWORD)) && strip=${words[-1]}
            words[-1]+=$piece
            [[ $piece =~ ^[=:]+$ ]] && ((i == COMP_CWORD)) && strip=${words[-1]}
        else
            words+=("$piece")
            ((i == COMP_CWORD)) && strip=
        fi
        previous=$piece
    done
    cword=$((${#words[@]} - 1))
}

_optswitch_cli()
{
    local words cword strip
    _optswitch_cli_words
    local cur=${words[cword]}
    local prev=${words[cword - 1]}
    COMPREPLY=()
    _optswitch_cli_complete
    # Each offer as readline puts it in: without the part of the word before its last "=" or ":".
    local offers=("${COMPREPLY[@]}") offer
    COMPREPLY=()
    for offer in "${offers[@]}"; do
        [[ $offer == "$strip"* ]] && COMPREPLY+=("${offer:${#strip}}")
    done
    return 0
}

_optswitch_cli_complete() # fills COMPREPLY with whole words for the current word
{
    if [[ $prev == --dir || $cur == --dir=* ]]; then
        local typed=${cur#--dir=} folder
        [[ $prev == --dir ]] && typed=$cur
        compopt -o filenames 2>/dev/null
        while IFS= read -r folder; do
            [[ $cur == --dir=* ]] && folder=--dir=$folder
            COMPREPLY+=("$folder")
        done < <(compgen -d -- "$typed")
        return 0
    fi

    # What is on the line already: the folder, the command, its profile, --all, the end of options.
    local program=${words[0]} dir= command= profile= all= options_ended= i word
    [[ $program == "~/"* ]] && program=$HOME/${program#"~/"}
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if [[ -z $options_ended && ($word == --dir || $word == --dir=*) ]]; then
            if [[ $word == --dir ]]; then
                dir=$(_optswitch_cli_unquoted "${words[i + 1]}")
                ((i++))
            else
                dir=$(_optswitch_cli_unquoted "${word#--dir=}")
            fi
            [[ $dir == "~/"* ]] && dir=$HOME/${dir#"~/"}
        elif [[ -z $options_ended && $word == --all ]]; then
            all=1
        elif [[ -z $options_ended && $word == -- ]]; then
            options_ended=1
        elif [[ -n $options_ended || $word != -* ]]; then
            if [[ -z $command ]]; then
                command=$word
            elif [[ -z $profile && -z $all && $command != list ]]; then
                profile=$(_optswitch_cli_unquoted "$word")
            fi
        fi
    done
    local ask=("$program")
    [[ -n $dir ]] && ask+=(--dir "$dir")

    if [[ -z $options_ended && $cur == -* ]]; then
        case $command in
            '') _optswitch_cli_values --dir --help ;;
            list) _optswitch_cli_values --json --dir ;;
            show) _optswitch_cli_values --all --json --dir ;;
            set) _optswitch_cli_values --all --dry-run --dir -- ;;
        esac
        return 0
    fi

    case $command in
        '')
            _optswitch_cli_values list show set
            ;;
        show | set)
            local strings=() string
            if [[ -z $profile && -z $all ]]; then
                mapfile -d '' strings < <(_optswitch_cli_json_strings "$("${ask[@]}" list --json 2>/dev/null)")
                local names=()
                for string in "${strings[@]}"; do
                    [[ $string == "V "* ]] && names+=("${string#V }")
                done
                _optswitch_cli_quoted "${names[@]}"
            elif [[ $command == set ]]; then
                if [[ $cur == *=* ]]; then
                    _optswitch_cli_values "${cur%%=*}=on" "${cur%%=*}=off"
                else
                    # The keys of the profile that has a line for them ("--" before it: a profile
                    # may be named like an option), or of all profiles with --all: each value
                    # after an object's "key", unless its "state" is null.
                    local from=(show --json -- "$profile") keys=() previous=
                    [[ -n $all ]] && from=(show --all --json)
                    mapfile -d '' strings < <(_optswitch_cli_json_strings "$("${ask[@]}" "${from[@]}" 2>/dev/null)")
                    for string in "${strings[@]}"; do
                        [[ $previous == "K key" && $string == "V "* ]] && keys+=("${string#V }=")
                        [[ $previous == "K state" && $string == N ]] && unset 'keys[-1]'
                        previous=$string
                    done
                    _optswitch_cli_quoted "${keys[@]}"
                    compopt -o nospace 2>/dev/null
                fi
            fi
            ;;
    esac
    return 0
}

complete -F _optswitch_cli optswitch-cli
