#!/usr/bin/env bash
# The bash completion of vorl, loaded into bash-completion as bash would load
# it: vorl's options and their arguments first, then command names, then the
# command's own completion for the rest of the line.
#
# Usage: bash_completion_test.sh COMPLETION_FILE WORK_DIR
set -uo pipefail

completion=$1 work=$2
library=/usr/share/bash-completion/bash_completion
[[ -r $library ]] || { echo "bash-completion is not installed ($library)"; exit 1; }

# A command of our own on PATH, with a completion of its own that records
# what it was handed.
rm -rf "$work"
mkdir -p "$work/bin"
printf '#!/bin/sh\n' >"$work/bin/zzvorlstub"
chmod +x "$work/bin/zzvorlstub"
export PATH=$work/bin:/usr/bin:/bin LC_ALL=C

source "$library"
source "$completion"
# Outside a real completion compopt has nothing to act on.
compopt() { :; }
_zzvorlstub() {
  handed="${COMP_WORDS[*]}|$COMP_CWORD"
  COMPREPLY=($(compgen -W '--all --almost-all --block' -- "${COMP_WORDS[COMP_CWORD]}"))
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
exit $failed
