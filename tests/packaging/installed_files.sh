# Sourced by the install, prefix and package tests.
#
# installed_files LINGUAS MANUAL_CONFIG: what an install holds, one
# "MODE PATH" a line, the path relative to the prefix ("bin/vorl"),
# unsorted: the files every install has, a catalog for each language of
# LINGUAS and a manual page for each language of the po4a configuration.
installed_files() {
  local linguas=$1 manual_config=$2 lang
  printf '%s\n' \
    "755 bin/vorl" \
    "644 share/bash-completion/completions/vorl" \
    "644 share/doc/vorl/copyright" \
    "644 share/fish/vendor_completions.d/vorl.fish" \
    "644 share/man/man1/vorl.1.gz" \
    "644 share/zsh/vendor-completions/_vorl"
  debian_only_files
  for lang in $(sed 's/#.*//' "$linguas"); do
    echo "644 share/locale/$lang/LC_MESSAGES/galdrun.mo"
  done
  for lang in $(sed -n 's/^\[po4a_langs\]//p' "$manual_config"); do
    echo "644 share/man/$lang/man1/vorl.1.gz"
  done
}

# The files that only the Debian package ships: Debian's changelog and
# lintian's overrides mean nothing where packages are RPMs.
debian_only_files() {
  printf '%s\n' \
    "644 share/doc/vorl/changelog.Debian.gz" \
    "644 share/lintian/overrides/vorl"
}
