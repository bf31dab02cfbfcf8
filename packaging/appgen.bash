# bash completion for appgen: its options (each once), the values of
# --adapter, --palette, --charset and --form, and file or directory names
# where an option takes one (--view any number, and every word after --).

_appgen()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --adapter)
            COMPREPLY=($(compgen -W 'vga ega cga mda' -- "$cur"))
            return
            ;;
        --palette)
            COMPREPLY=($(compgen -W 'auto set cells' -- "$cur"))
            return
            ;;
        --charset)
            COMPREPLY=($(compgen -W 'cp437 utf-8' -- "$cur"))
            return
            ;;
        --form)
            COMPREPLY=($(compgen -W 'coder courier member distro hq' -- "$cur"))
            return
            ;;
        --keys-file | --trace | --audio-out | --door | --log | --view | --xlsx)
            _filedir
            return
            ;;
        --snap-dir | --save-dir)
            _filedir -d
            return
            ;;
        --keys | --heap | --stall-timeout | --idle-timeout | --since | --help | --version)
            return
            ;;
    esac
    $split && return
    # --view takes any number of files and directories; after --, every
    # word is a name.
    if [[ " ${words[*]:1:cword-1} " == *" -- "* ]] ||
        [[ $cur != -* && " ${words[*]:1:cword-1} " == *" --view "* ]]; then
        _filedir
        return
    fi

    local options='--window --headless --keys --keys-file --snap-dir --trace --png
        --adapter --no-mouse --heap --audio-out --palette --door --stdio --telnet
        --charset --save-dir --log --stall-timeout --idle-timeout --view --json --csv
        --xlsx --list --form --since --help --version'
    # Each option may be given once: those on the line already are not offered.
    local option word unused=()
    for option in $options; do
        for word in "${words[@]:1:cword-1}"; do
            [[ $word == "$option" || $word == "$option="* ]] && continue 2
        done
        unused+=("$option")
    done
    COMPREPLY=($(compgen -W '${unused[*]}' -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
} &&
    complete -F _appgen appgen

# ex: filetype=sh
