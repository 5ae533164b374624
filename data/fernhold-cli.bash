# bash completion for fernhold-cli: commands, options, option words and profile names.

_fernhold_cli_profiles()
{
    # The names from the tool's own list (the second column), honouring a --data given so far.
    local data=() i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == --data ]]; then
            data=(--data "${COMP_WORDS[i + 1]}")
        fi
    done
    "${COMP_WORDS[0]}" "${data[@]}" list 2>/dev/null | tail -n +2 | cut -f 2
}

_fernhold_cli()
{
    # Plain bash, so that it also works where the bash-completion helpers are not installed.
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local words=("${COMP_WORDS[@]}") cword=$COMP_CWORD

    local commands="list create rename delete items add remove options backup restore count check history export"
    case $prev in
        --data)
            compopt -o dirnames
            return
            ;;
        --target | --exclude)
            # A folder below the backup target, and patterns: nothing to offer.
            return
            ;;
        --conflict)
            COMPREPLY=($(compgen -W "skip overwrite update" -- "$cur"))
            return
            ;;
        --layout)
            COMPREPLY=($(compgen -W "relative full flat" -- "$cur"))
            return
            ;;
        --skip-hidden | --keep-owners)
            COMPREPLY=($(compgen -W "yes no" -- "$cur"))
            return
            ;;
        --format)
            COMPREPLY=($(compgen -W "tsv json" -- "$cur"))
            return
            ;;
        --overwrite)
            COMPREPLY=($(compgen -W "newer never always" -- "$cur"))
            return
            ;;
        --to)
            compopt -o dirnames
            return
            ;;
        --keep-versions | --at)
            # A number of days, a date: nothing to offer.
            return
            ;;
    esac

    # The command and the arguments after it, options and their values left out.
    local command="" arguments=0 i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --data | --target | --exclude | --conflict | --layout | --skip-hidden | --format | \
                --keep-versions | --keep-owners | --to | --at | --overwrite)
                ((i++))
                ;;
            -*) ;;
            *)
                if [[ -z $command ]]; then
                    command=${words[i]}
                else
                    ((arguments++))
                fi
                ;;
        esac
    done

    if [[ $cur == -* ]]; then
        local options="--data --quiet --help --version"
        case $command in
            list | items | history | check) options+=" --format" ;;
            add) options+=" --target --exclude --allow-missing" ;;
            options) options+=" --conflict --layout --skip-hidden --keep-versions --keep-owners" ;;
            restore) options+=" --to --at --overwrite --dry-run" ;;
            backup) options+=" --no-history" ;;
            delete) options+=" --yes" ;;
            export) options+=" --html --text" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return
    fi
    case $command in
        list) ;;
        create) ;;
        *)
            if ((arguments == 0)); then
                local IFS=$'\n'
                COMPREPLY=($(compgen -W "$(_fernhold_cli_profiles)" -- "$cur"))
            elif ((arguments == 1)) || [[ $command == restore ]]; then
                case $command in
                    add | remove | export | restore) compopt -o default ;;
                    backup) compopt -o dirnames ;;
                esac
            fi
            ;;
    esac
}
complete -F _fernhold_cli fernhold-cli
