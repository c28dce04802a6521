#!/usr/bin/env bash
# The package's bash completion offers velmora-cli's commands and options.
set -euo pipefail
export LC_ALL=C
deb=$(ls "$1"/velmora_*.deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
dpkg-deb -x "$deb" "$root"
source /usr/share/bash-completion/bash_completion
source "$root/usr/share/bash-completion/completions/velmora-cli"

# Completes the words of a command line whose last word is being typed.
complete_line() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _velmora_cli velmora-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
    local expected=$1
    shift
    local got
    got=$(complete_line "$@")
    [ "$got" = "$expected" ] || fail "'$*': expected '$expected', got '$got'"
}

cd "$root"
expect "--help automap bus check compile dbc dump help map texts" velmora-cli ""
expect "map" velmora-cli ma
expect "csv json text" velmora-cli map usr --format ""
expect "--format" velmora-cli map usr --
expect "--receive --send" velmora-cli automap usr --
expect "export import" velmora-cli dbc ""
expect "--message --receive --send --timeout-factor" velmora-cli dbc import usr x.dbc --
expect "--json" velmora-cli dump --
expect "usr" velmora-cli compile us
expect "cat check learn replay send summary" velmora-cli bus ""
expect "--at --format --image --log-format --skip-bad" velmora-cli bus replay usr x.log --
expect "asc blf candump csv trc" velmora-cli bus cat x.log --log-format ""
expect "csv json text" velmora-cli bus check usr x.log --format ""
expect "--image --until" velmora-cli bus send usr OUT.csv --
expect "usr" velmora-cli bus learn us
echo "velmora-cli completes its commands and options"
