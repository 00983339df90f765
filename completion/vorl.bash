# bash completion for vorl                                 -*- shell-script -*-
#
# Completes vorl's own options and their arguments; from the command on, the
# rest of the line is handed to that command's own completion.

_vorl()
{
    # COMP_WORDS, not a re-joined word list: _command_offset counts in it.
    # There "--adjustment=5" is the three words "--adjustment", "=" and "5".
    local i=1 word
    while ((i < COMP_CWORD)); do
        word=${COMP_WORDS[i]}
        case $word in
            --)
                _command_offset $((i + 1))
                return
                ;;
            -n | --a | --ad | --adj | --adju | --adjus | --adjust | --adjustm | \
                --adjustme | --adjustmen | --adjustment)
                if [[ $word == --* && ${COMP_WORDS[i + 1]-} == = ]]; then
                    ((i += 3))
                else
                    ((i += 2))
                fi
                ;;
            -?*)
                ((i++))
                ;;
            *)
                _command_offset $i
                return
                ;;
        esac
    done

    # The word under the cursor is the argument of an option: an integer,
    # which nothing can guess.
    if ((i > COMP_CWORD)); then
        COMPREPLY=()
        return
    fi

    local cur=${COMP_WORDS[COMP_CWORD]}
    if [[ $cur == -* ]]; then
        local options="-n --adjustment= --"
        # --help and --version act only as the single argument.
        ((COMP_CWORD == 1 && ${#COMP_WORDS[@]} == 2)) && options+=" --help --version"
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    _command_offset $COMP_CWORD
} &&
    complete -F _vorl vorl

# ex: filetype=sh
