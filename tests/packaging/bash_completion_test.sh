#!/usr/bin/env bash
# The bash completion of vorl as an install puts it: staged from the build
# tree under WORK_DIR/root at the build's prefix, and loaded by
# bash-completion's own loader, as bash loads it on the first completion of
# vorl, from the data directories the system reads (XDG_DATA_DIRS, by
# default /usr/local/share:/usr/share), each read first under the staged
# root; then at a terminal (a pseudo-terminal), by an interactive bash. Then
# vorl's options and their arguments first, then command names, then the
# command's own completion for the rest of the line.
#
# Usage: bash_completion_test.sh CMAKE BUILD_DIR WORK_DIR
set -uo pipefail

cmake=$1 build=$2 work=$3
library=/usr/share/bash-completion/bash_completion
[[ -r $library ]] || { echo "bash-completion is not installed ($library)"; exit 1; }

# A command of our own on PATH, with a completion of its own that records
# what it was handed.
rm -rf "$work"
mkdir -p "$work/bin"
printf '#!/bin/sh\n' >"$work/bin/zzvorlstub"
chmod +x "$work/bin/zzvorlstub"
root=$work/root
DESTDIR=$root "$cmake" --install "$build" >"$work/install.log" 2>&1 ||
  { echo "the staged install failed:"; cat "$work/install.log"; exit 1; }
export PATH=$work/bin:/usr/bin:/bin LC_ALL=C
unset BASH_COMPLETION_USER_DIR XDG_DATA_HOME
export HOME=$work/home

# Not followed: bash-completion's library is the system's.
# shellcheck source=/dev/null
source "$library"
data_dirs=
IFS=: read -ra dirs <<<"${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
for dir in "${dirs[@]}"; do data_dirs+=$root$dir:$dir:; done
XDG_DATA_DIRS=${data_dirs%:} __load_completion vorl
if [[ $(complete -p vorl 2>/dev/null) != "complete -F _vorl vorl" ]]; then
  echo "bash-completion finds no completion for vorl in the staged install:"
  (cd "$root" && find . -path '*bash-completion*' -type f)
  exit 1
fi
echo "ok bash-completion loads the installed completion"

# At a terminal, an interactive bash with bash-completion, as Debian's
# /etc/profile.d/bash_completion.sh starts it, finds the completion on the
# first tab after vorl (vorl is not on PATH: the staged data directories
# alone lead to it).
pty_failed=0
source "$(dirname "${BASH_SOURCE[0]}")/pty_complete.sh"
mkdir -p "$HOME"
setup="source $library; _zzvorlstub() { COMPREPLY=(\$(compgen -W '--block' -- \"\${COMP_WORDS[COMP_CWORD]}\")); }"
setup+="; complete -F _zzvorlstub zzvorlstub"
setup+="; bind -x '\"\\C-xb\": printf \"%s\\n\" \"\$READLINE_LINE\" >| $work/dump'; : >| $work/ready"
# shellcheck disable=SC2034 # read by pty_expect
pty_lines=('vorl --he' 'vorl -n 5 zzvorls' 'vorl -n 5 zzvorlstub --b')
# shellcheck disable=SC2034 # read by pty_expect
pty_wanted=('vorl --help ' 'vorl -n 5 zzvorlstub ' 'vorl -n 5 zzvorlstub --block ')
pty_expect "$work" "$setup" -- env -i TERM=dumb HOME="$HOME" PATH="$PATH" LC_ALL=C \
  XDG_DATA_DIRS="${data_dirs%:}" bash --norc -i || pty_failed=1
# Outside a real completion compopt has nothing to act on.
compopt() { :; }
_zzvorlstub() {
  handed="${COMP_WORDS[*]}|$COMP_CWORD"
  mapfile -t COMPREPLY < <(compgen -W '--all --almost-all --block' -- "${COMP_WORDS[COMP_CWORD]}")
}
complete -F _zzvorlstub zzvorlstub

source "$(dirname "${BASH_SOURCE[0]}")/replies_match.sh"
failed=0
# expect LINE WORDS... :: EXPECTED [HANDED]: completes the last of WORDS (as
# bash splits LINE, "=" being a word of its own) and compares the sorted
# replies; HANDED, when given, is what the stub must have received.
expect() {
  local line=$1
  shift
  local words=()
  while [[ $1 != :: ]]; do words+=("$1"); shift; done
  local expected=$2 expected_handed=${3-}
  COMP_LINE=$line COMP_POINT=${#line} COMP_WORDS=("${words[@]}") COMP_CWORD=$((${#words[@]} - 1))
  COMPREPLY=() handed=
  _vorl vorl "${words[-1]}" "${words[-2]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
  replies_match "$line" "$expected" "$got" || { failed=1; return; }
  if [[ -n $expected_handed && $handed != "$expected_handed" ]]; then
    echo "FAIL [$line]: handed \"$handed\", expected \"$expected_handed\""; failed=1; return
  fi
  echo "ok [$line]"
}

expect 'vorl --' vorl -- :: '-- --adjustment= --help --version'
expect 'vorl -' vorl - :: '-- --adjustment= --help --version -n'
expect 'vorl --he' vorl --he :: '--help'
# --help and --version only act alone.
expect 'vorl -n 5 --' vorl -n 5 -- :: '-- --adjustment='
expect 'vorl -n ' vorl -n '' :: ''
expect 'vorl --adjustment=' vorl --adjustment = :: ''
expect 'vorl --adj 3 ' vorl --adj 3 '' :: 'zzvorlstub …'
expect 'vorl -n 5 ' vorl -n 5 '' :: 'zzvorlstub …'
expect 'vorl -n 5 zzvorls' vorl -n 5 zzvorls :: 'zzvorlstub'
expect 'vorl zzvorls' vorl zzvorls :: 'zzvorlstub'
expect 'vorl -n 5 zzvorlstub --al' vorl -n 5 zzvorlstub --al :: '--all --almost-all' 'zzvorlstub --al|1'
expect 'vorl -n5 -7 --7 -+7 zzvorlstub x --al' vorl -n5 -7 --7 -+7 zzvorlstub x --al :: \
  '--all --almost-all' 'zzvorlstub x --al|2'
expect 'vorl --adjustment=5 zzvorlstub --b' vorl --adjustment = 5 zzvorlstub --b :: \
  '--block' 'zzvorlstub --b|1'
# After --, even a word with a dash is the command.
expect 'vorl -- zzvorlstub -' vorl -- zzvorlstub - :: '--all --almost-all --block' 'zzvorlstub -|1'
# Words after the command are the command's, even when they look like vorl's.
expect 'vorl zzvorlstub -n 5 --al' vorl zzvorlstub -n 5 --al :: '--all --almost-all' \
  'zzvorlstub -n 5 --al|3'
((pty_failed == 0)) || failed=1
exit $failed
