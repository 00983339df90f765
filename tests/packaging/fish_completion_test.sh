#!/usr/bin/env bash
# The fish completion of vorl as an install puts it: staged from the build
# tree under WORK_DIR/root at the build's prefix, and found by fish in the
# data directories that a Debian session lists (XDG_DATA_DIRS,
# /usr/local/share:/usr/share), each read first under the staged root, with
# vorl on PATH, both by fish's completion engine and by an interactive fish at
# a terminal (a pseudo-terminal). Then vorl's options and their arguments
# first, then command names, then the command's own completion for the rest
# of the line.
#
# Usage: fish_completion_test.sh CMAKE BUILD_DIR PREFIX WORK_DIR
set -uo pipefail

cmake=$1 build=$2 prefix=$3 work=$4
command -v fish >/dev/null || { echo "fish is not installed"; exit 1; }

rm -rf "$work"
mkdir -p "$work/bin" "$work/home"
printf '#!/bin/sh\n' >"$work/bin/zzvorlstub"
chmod +x "$work/bin/zzvorlstub"
root=$work/root
DESTDIR=$root "$cmake" --install "$build" >"$work/install.log" 2>&1 ||
  { echo "the staged install failed:"; cat "$work/install.log"; exit 1; }
data_dirs=$root/usr/local/share:/usr/local/share:$root/usr/share:/usr/share

source "$(dirname "${BASH_SOURCE[0]}")/replies_match.sh"
failed=0
# expect LINE EXPECTED: the sorted candidates (descriptions dropped) that
# fish offers at the end of LINE; EXPECTED ending in … lists some of them.
expect() {
  local line=$1 expected=$2 got
  got=$(env -i HOME="$work/home" XDG_CONFIG_HOME="$work/home" XDG_DATA_HOME="$work/home" XDG_CACHE_HOME="$work/home" \
    PATH="$work/bin:$root$prefix/bin:/usr/bin:/bin" LC_ALL=C.UTF-8 XDG_DATA_DIRS="$data_dirs" \
    fish -c "
      complete -c zzvorlstub -f -l all -l almost-all -l block
      complete -C '$line'" 2>&1 | cut -f1 | LC_ALL=C sort | paste -sd ' ')
  replies_match "$line" "$expected" "$got" || { failed=1; return; }
  echo "ok [$line]"
}

expect 'vorl --he' '--help'
expect 'vorl --' '--adjustment --help --version'
expect 'vorl -n 5 --' '--adjustment'
expect 'vorl -n ' ''
expect 'vorl -n 5 zzvorls' 'zzvorlstub'
expect 'vorl zzvorls' 'zzvorlstub'
expect 'vorl -n 5 ' 'zzvorlstub …'
expect 'vorl -n 5 zzvorlstub --al' '--all --almost-all'
expect 'vorl -n5 -7 --7 -+7 --adjustment=3 zzvorlstub x --b' '--block'
expect 'vorl -- zzvorlstub --al' '--all --almost-all'
expect 'vorl zzvorlstub -n 5 --al' '--all --almost-all'

# At a terminal, an interactive fish completes vorl on a tab just the same.
source "$(dirname "${BASH_SOURCE[0]}")/pty_complete.sh"
setup="complete -c zzvorlstub -f -l block; bind \\cxb 'commandline >$work/dump'; touch $work/ready"
# shellcheck disable=SC2034 # read by pty_expect
pty_lines=('vorl --he' 'vorl -n 5 zzvorls' 'vorl -n 5 zzvorlstub --b')
# shellcheck disable=SC2034 # read by pty_expect
pty_wanted=('vorl --help ' 'vorl -n 5 zzvorlstub ' 'vorl -n 5 zzvorlstub --block ')
pty_expect "$work" "$setup" -- env -i TERM=dumb HOME="$work/home" XDG_CONFIG_HOME="$work/home" \
  XDG_DATA_HOME="$work/home" XDG_CACHE_HOME="$work/home" PATH="$work/bin:$root$prefix/bin:/usr/bin:/bin" \
  LC_ALL=C.UTF-8 XDG_DATA_DIRS="$data_dirs" fish -i || failed=1
exit $failed
