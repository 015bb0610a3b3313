# bash completion for optswitch-cli: its commands and options, the profile names and the option
# keys of the folder in use (the one given with --dir, else the one the program itself reads),
# read by asking the program as typed on the command line.

_optswitch_cli_values() # WORD...: adds to COMPREPLY those that begin with the current word
{
    local word
    for word in "$@"; do
        [[ $word == "$cur"* ]] && COMPREPLY+=("$word")
    done
}

_optswitch_cli_unquoted() # WORD: the word as the shell will pass it (backslashes and quotes taken off)
{
    local word=$1
    [[ $word == \'*\' || $word == \"*\" ]] && word=${word:1:${#word}-2}
    word=${word//\\\\/$'\x01'}
    word=${word//\\/}
    printf '%s' "${word//$'\x01'/\\}"
}

_optswitch_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    if [[ $prev == --dir ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return 0
    fi

    # What is on the line already: the folder, the command, its profile, --all, the end of options.
    local program=${COMP_WORDS[0]} dir= command= profile= all= options_ended= i word
    [[ $program == "~/"* ]] && program=$HOME/${program#"~/"}
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -z $options_ended && $word == --dir ]]; then
            dir=$(_optswitch_cli_unquoted "${COMP_WORDS[i + 1]}")
            [[ $dir == "~/"* ]] && dir=$HOME/${dir#"~/"}
            ((i++))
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
            if [[ -z $profile && -z $all ]]; then
                local name names
                mapfile -t names < <("${ask[@]}" list 2>/dev/null)
                for name in "${names[@]}"; do
                    [[ $name == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
                done
            elif [[ $command == set ]]; then
                if [[ $cur == *=* ]]; then
                    _optswitch_cli_values "${cur%%=*}=on" "${cur%%=*}=off"
                else
                    local line keys=() header=
                    local from=(show "$profile")
                    [[ -n $all ]] && from=(show --all) header=1 # its first line names the columns
                    while IFS=$'\t' read -r word line; do
                        [[ -n $header ]] && { header=; continue; }
                        keys+=("$word=")
                    done < <("${ask[@]}" "${from[@]}" 2>/dev/null)
                    _optswitch_cli_values "${keys[@]}"
                    compopt -o nospace 2>/dev/null
                fi
            fi
            ;;
    esac
    return 0
}

complete -F _optswitch_cli optswitch-cli
