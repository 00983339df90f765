#!/usr/bin/env bash
# An install staged into a DESTDIR holds exactly the binary, the manual page,
# one catalog per language of po/LINGUAS, one translated manual page per
# language of po/man/po4a.cfg, the three shell completions, the copyright,
# the Debian changelog and lintian overrides, each with its mode.
#
# Usage: install_test.sh CMAKE BUILD_DIR STAGING_DIR LINGUAS MANUAL_CONFIG
set -euo pipefail

cmake=$1 build=$2 staging=$3 linguas=$4 manual_config=$5
rm -rf "$staging"
# Under the strictest umask, the files' modes are still the ones below (the
# directories' follow the umask, as with install -d; the packages set theirs).
(umask 077 && DESTDIR=$staging "$cmake" --install "$build" --prefix /usr >/dev/null)

expected=(
  "755 usr/bin/vorl"
  "644 usr/share/bash-completion/completions/vorl"
  "644 usr/share/doc/vorl/changelog.Debian.gz"
  "644 usr/share/doc/vorl/copyright"
  "644 usr/share/fish/vendor_completions.d/vorl.fish"
  "644 usr/share/lintian/overrides/vorl"
  "644 usr/share/man/man1/vorl.1.gz"
  "644 usr/share/zsh/vendor-completions/_vorl"
)
for lang in $(sed 's/#.*//' "$linguas"); do
  expected+=("644 usr/share/locale/$lang/LC_MESSAGES/galdrun.mo")
done
manual_langs=$(sed -n 's/^\[po4a_langs\]//p' "$manual_config")
for lang in $manual_langs; do
  expected+=("644 usr/share/man/$lang/man1/vorl.1.gz")
done

got=$(cd "$staging" && find . -mindepth 1 ! -type d -printf '%m %P\n' | LC_ALL=C sort)
want=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [[ $got != "$want" ]]; then
  echo "staged install differs (- expected, + found):"
  diff <(echo "$want") <(echo "$got") || true
  exit 1
fi

# The staged catalogs are the ones built and checked in the build tree.
for lang in $(sed 's/#.*//' "$linguas"); do
  cmp "$build/locale/$lang/LC_MESSAGES/galdrun.mo" \
    "$staging/usr/share/locale/$lang/LC_MESSAGES/galdrun.mo"
done
gzip -t "$staging/usr/share/man/man1/vorl.1.gz"
for lang in $manual_langs; do
  cmp "$build/man/$lang/vorl.1.gz" "$staging/usr/share/man/$lang/man1/vorl.1.gz"
done
echo "$want"
