#!/usr/bin/env bash
# An install staged into a DESTDIR holds exactly the binary, the manual page,
# one catalog per language of po/LINGUAS, one translated manual page per
# language of MANUAL_LANGUAGES (which man finds in that language), the three
# shell completions and the licence, each with its mode, and all of them
# under the prefix given to the install, which is not the one the build was
# configured with. Debian's own files are only in the install component
# "debian", which holds nothing else.
#
# Usage: install_test.sh CMAKE BUILD_DIR STAGING_DIR LINGUAS MANUAL_LANGUAGES ZSH_DIR
# (MANUAL_LANGUAGES: a file whose "[po4a_langs]" line names the manuals' languages;
# ZSH_DIR: the zsh completion's directory under the prefix)
set -euo pipefail

cmake=$1 build=$2 staging=$3 linguas=$4 manual_config=$5 zsh_dir=$6
rm -rf "$staging"
# Under the strictest umask, the files' modes are still the ones below (the
# directories' follow the umask, as with install -d; the packages set theirs).
prefix=opt/vorl-staged
(umask 077 && DESTDIR=$staging "$cmake" --install "$build" --prefix "/$prefix" >/dev/null)

source "$(dirname "${BASH_SOURCE[0]}")/installed_files.sh"
manual_langs=$(sed -n 's/^\[po4a_langs\]//p' "$manual_config")
got=$(cd "$staging" && find . -mindepth 1 ! -type d -printf '%m %P\n' | LC_ALL=C sort)
want=$(installed_files "$linguas" "$manual_config" "$zsh_dir" | sed "s| | $prefix/|" | LC_ALL=C sort)
if [[ $got != "$want" ]]; then
  echo "staged install differs (- expected, + found):"
  diff <(echo "$want") <(echo "$got") || true
  exit 1
fi

debian=$staging.debian
rm -rf "$debian"
DESTDIR=$debian "$cmake" --install "$build" --prefix "/$prefix" --component debian >/dev/null
got=$(cd "$debian" && find . -mindepth 1 ! -type d -printf '%m %P\n' | LC_ALL=C sort)
want_debian=$(debian_only_files | sed "s| | $prefix/|" | LC_ALL=C sort)
if [[ $got != "$want_debian" ]]; then
  echo "the component debian differs (- expected, + found):"
  diff <(echo "$want_debian") <(echo "$got") || true
  exit 1
fi
cmp "$(dirname "$linguas")/../LICENSE" "$staging/$prefix/share/doc/vorl/LICENSE"

# The staged catalogs are the ones built and checked in the build tree.
for lang in $(sed 's/#.*//' "$linguas"); do
  cmp "$build/locale/$lang/LC_MESSAGES/galdrun.mo" \
    "$staging/$prefix/share/locale/$lang/LC_MESSAGES/galdrun.mo"
done
gzip -t "$staging/$prefix/share/man/man1/vorl.1.gz"
for lang in $manual_langs; do
  cmp "$build/man/$lang/vorl.1.gz" "$staging/$prefix/share/man/$lang/man1/vorl.1.gz"
done

# man finds each translated page for a user of its language, in a locale
# compiled beside the staging directory.
locales=$staging.locales
rm -rf "$locales"
mkdir -p "$locales"
for lang in $manual_langs; do
  # de_DE for de, say, or else the language's first country.
  locale=${lang}_${lang^^}
  [[ -e /usr/share/i18n/locales/$locale ]] ||
    locale=$(cd /usr/share/i18n/locales && ls -d "$lang"_* 2>/dev/null | head -n1)
  [[ -n $locale ]] || { echo "no locale source for $lang"; exit 1; }
  localedef -i "$locale" -f UTF-8 "$locales/$locale.UTF-8"
  found=$(env -i PATH=/usr/bin:/bin LOCPATH="$locales" LANG="$locale.UTF-8" \
    MANPATH="$staging/$prefix/share/man" man -w vorl)
  if [[ $found != "$staging/$prefix/share/man/$lang/man1/vorl.1.gz" ]]; then
    echo "man in $locale.UTF-8 finds $found"; exit 1
  fi
done
echo "$want"
