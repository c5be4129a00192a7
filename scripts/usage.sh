# shellcheck shell=bash
# Sourced first by every command of the project's, which answers --help and
# refuses what it does not take, with one line and status 2, before it
# installs, builds or starts anything.
#
#   usage SYNOPSIS [ARG...]
#              SYNOPSIS is what the command takes after its name, as its
#              usage line shows it, every option it takes written there as
#              --NAME; the ARGs are the command's own. --help (or -h) alone
#              prints the comment at the top of the script, from its second
#              line down to its `set` line, and ends with 0; an ARG that
#              begins with - and is none of those options is refused. The
#              command checks the rest itself, with refuse.
#   refuse [WHY]
#              prints "usage: COMMAND SYNOPSIS", with "   (WHY)" after it
#              if given, on stderr and ends with 2. COMMAND is the script's
#              path in the project (scripts/web.sh), as it is typed from
#              there.

usage_synopsis=
usage() {
    usage_synopsis=$1
    shift
    if [[ $# -eq 1 && ($1 == --help || $1 == -h) ]]; then
        sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'
        exit 0
    fi
    # The options, each as " --NAME ", so that no option is taken for a
    # longer one that begins with it.
    local arg options=' ' rest=$usage_synopsis
    while [[ $rest =~ --[a-z][a-z-]* ]]; do
        options+="${BASH_REMATCH[0]} "
        rest=${rest#*"${BASH_REMATCH[0]}"}
    done
    for arg; do
        [[ $arg != -* || $options == *" $arg "* ]] || refuse "no option $arg"
    done
}

refuse() {
    local top here
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    here=$(cd "$(dirname "$0")" && pwd)
    echo "usage: ${here#"$top"/}/${0##*/}${usage_synopsis:+ $usage_synopsis}${1:+   ($1)}" >&2
    exit 2
}
