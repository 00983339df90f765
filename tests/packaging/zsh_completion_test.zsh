#!/usr/bin/env zsh
# The zsh completion of vorl as an install puts it: staged from the build
# tree under WORK_DIR/root at the build's prefix, and found by an interactive
# zsh on a pseudo-terminal with compinit, whose directories of functions
# (this zsh's own, as the system configures it) each read first the same
# directory under the staged root. Then vorl's options and their arguments
# first, then command names, then the command's own completion for the rest
# of the line.
#
# Usage: zsh -f zsh_completion_test.zsh CMAKE BUILD_DIR PREFIX ZSH_DIR WORK_DIR
# (ZSH_DIR: the zsh completion's directory under the prefix)
emulate -L zsh
zmodload zsh/zpty || exit 1

cmake=$1 build=$2 prefix=$3 zsh_dir=$4 work=$5
rm -rf $work
mkdir -p $work/bin $work/home
print '#!/bin/sh' >$work/bin/zzvorlstub
chmod +x $work/bin/zzvorlstub
root=$work/root
DESTDIR=$root $cmake --install $build >$work/install.log 2>&1 ||
  { print "the staged install failed:"; cat $work/install.log; exit 1 }
[[ -f $root$prefix/$zsh_dir/_vorl ]] || { print "the install put no _vorl in $prefix/$zsh_dir"; exit 1 }
if (( ! ${fpath[(Ie)$prefix/$zsh_dir]} )); then
  print "this zsh does not read $prefix/$zsh_dir, where the install puts _vorl; it reads:"
  print -l -- $fpath
  exit 1
fi
print "ok this zsh reads $prefix/$zsh_dir"

zpty shell env -i TERM=dumb HOME=$work/home PATH=$work/bin:/usr/bin:/bin LC_ALL=C.UTF-8 \
  zsh -f -i
zpty -w shell "PS1='>>> '; RPS1=''; fpath=($root\${^fpath} \$fpath)"
zpty -w shell "autoload -Uz compinit; compinit -D -u"
zpty -w shell "zstyle ':completion:*' list-prompt ''; LISTMAX=0; setopt nobeep"
zpty -w shell "_zzvorlstub() { compadd -- --all --almost-all --block }; compdef _zzvorlstub zzvorlstub"
# A key that writes the edited line to a file, to see what completion did.
zpty -w shell "_vorl_test_dump() { print -r -- \"\$BUFFER\" >| $work/buffer }"
# The markers are typed with quotes inside, so that only their output, never
# the echo of the line (which zle may redraw any number of times), matches.
zpty -w shell "zle -N _vorl_test_dump; bindkey '^Xb' _vorl_test_dump; print REA''DY"
zpty -r shell output '*READY*' || { print "zsh did not start"; exit 1 }

failed=0
# expect LINE BUFFER [LISTED...]: after a tab at the end of LINE the line
# reads BUFFER, and the list shown holds each of LISTED.
expect() {
  local line=$1 want_buffer=$2 output buffer word
  shift 2
  rm -f $work/buffer
  zpty -w -n shell "$line"$'\t\C-xb\C-u'
  zpty -w shell "print DO''NE"
  zpty -r shell output '*DONE*' || { print "FAIL [$line]: no answer"; failed=1; return }
  buffer=$(<$work/buffer)
  output=${output//$'\r'/}
  if [[ $buffer != $want_buffer ]]; then
    print -r -- "FAIL [$line]: line became [$buffer], expected [$want_buffer]"; failed=1; return
  fi
  local -a listed
  listed=(${=output})
  for word in "$@"; do
    if [[ $word == !* ]]; then
      (( ! ${listed[(Ie)${word#!}]} )) || { print -r -- "FAIL [$line]: ${word#!} listed"; failed=1; return }
    else
      (( ${listed[(Ie)$word]} )) ||
        { print -r -- "FAIL [$line]: $word not listed in: $output"; failed=1; return }
    fi
  done
  print -r -- "ok [$line]"
}
expect 'vorl --he' 'vorl --help '
expect 'vorl zzvo' 'vorl zzvorlstub '
expect 'vorl -n 5 zzvorls' 'vorl -n 5 zzvorlstub '
expect 'vorl -n 5 zzvorlstub --b' 'vorl -n 5 zzvorlstub --block '
expect 'vorl -n 5 zzvorlstub --al' 'vorl -n 5 zzvorlstub --al' --all --almost-all
expect 'vorl -n5 -7 --7 -+7 --adjustment=3 zzvorlstub x --b' \
  'vorl -n5 -7 --7 -+7 --adjustment=3 zzvorlstub x --block '
expect 'vorl -- zzvorlstub --b' 'vorl -- zzvorlstub --block '
expect 'vorl zzvorlstub -n 5 --b' 'vorl zzvorlstub -n 5 --block '
expect 'vorl -n ' 'vorl -n '
expect 'vorl --adj' 'vorl --adjustment='
expect 'vorl --' 'vorl --' --adjustment= --help --version
expect 'vorl -n 5 --' 'vorl -n 5 --' --adjustment= '!--help' '!--version'

zpty -d shell
exit $failed
