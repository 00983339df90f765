# shellcheck shell=bash
# Sourced by the install, prefix and package tests.
#
# installed_files LINGUAS MANUAL_CONFIG ZSH_DIR: what an install holds (and
# the .rpm), one "MODE PATH" a line, the path relative to the prefix
# ("bin/vorl"), unsorted: the files every install has, the zsh completion in
# ZSH_DIR (relative to the prefix), a catalog for each language of LINGUAS
# and a manual page for each language of the "[po4a_langs]" line of
# MANUAL_CONFIG.
installed_files() {
  local linguas=$1 manual_config=$2 zsh_dir=$3 lang
  printf '%s\n' \
    "755 bin/vorl" \
    "644 share/bash-completion/completions/vorl" \
    "644 share/doc/vorl/LICENSE" \
    "644 share/fish/vendor_completions.d/vorl.fish" \
    "644 share/man/man1/vorl.1.gz" \
    "644 $zsh_dir/_vorl"
  for lang in $(sed 's/#.*//' "$linguas"); do
    echo "644 share/locale/$lang/LC_MESSAGES/galdrun.mo"
  done
  for lang in $(sed -n 's/^\[po4a_langs\]//p' "$manual_config"); do
    echo "644 share/man/$lang/man1/vorl.1.gz"
  done
}

# The files that only the Debian package ships (the install component
# "debian"): the copyright in Debian's format, Debian's changelog, lintian's
# overrides and the zsh completion where Debian's zsh reads it.
debian_only_files() {
  printf '%s\n' \
    "644 share/doc/vorl/changelog.Debian.gz" \
    "644 share/doc/vorl/copyright" \
    "644 share/lintian/overrides/vorl" \
    "644 share/zsh/vendor-completions/_vorl"
}

# debian_replaced_files ZSH_DIR: the files of an install that the Debian
# package leaves out, since its own take their place.
debian_replaced_files() {
  echo "644 share/doc/vorl/LICENSE"
  [[ $1 == share/zsh/vendor-completions ]] || echo "644 $1/_vorl"
}
