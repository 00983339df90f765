# fish completion for vorl: its options and their arguments, then the command
# and whatever that command's own completion offers for the rest of the line.

# Where the token under the cursor stands: "options" among vorl's options,
# "argument" as an option's argument, or "command N" when the command begins
# at token N (1 is vorl itself).
function __vorl_position
    set -l tokens (commandline -opc) (commandline -ct)
    set -l last (count $tokens)
    set -l i 2
    while test $i -lt $last
        switch $tokens[$i]
            case --
                echo command (math $i + 1)
                return
            case -n --a --ad --adj --adju --adjus --adjust --adjustm --adjustme --adjustmen --adjustment
                set i (math $i + 2)
            case '-?*'
                set i (math $i + 1)
            case '*'
                echo command $i
                return
        end
    end
    if test $i -gt $last
        echo argument
    else if string match -q -- '-*' $tokens[$last]
        echo options
    else
        echo command $last
    end
end

function __vorl_among_options
    test (__vorl_position) = options
end

# --help and --version act only as the single argument.
function __vorl_alone
    test (count (commandline -opc)) -eq 1; and __vorl_among_options
end

# What the command's own completion offers for the line from the command on.
function __vorl_complete_command
    set -l position (string split ' ' -- (__vorl_position))
    test $position[1] = command; or return
    set -l tokens (commandline -opc)
    # The tokens before the cursor come unescaped; the one under it as typed.
    set -l line (commandline -ct)
    if test $position[2] -le (count $tokens)
        set line (string escape -- $tokens[$position[2]..-1]) $line
    end
    complete -C (string join ' ' -- $line)
end

complete -c vorl -f -a '(__vorl_complete_command)'
complete -c vorl -n __vorl_among_options -s n -l adjustment -x -d 'Add integer N to the vorlness (default 10)'
complete -c vorl -n __vorl_alone -l help -d 'Display help and exit'
complete -c vorl -n __vorl_alone -l version -d 'Output version information and exit'
