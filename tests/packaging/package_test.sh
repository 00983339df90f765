#!/usr/bin/env bash
# The Debian package, made by CPack into the build tree (never installed by
# this test): its control fields, and files that match a staged install.
#
# Usage: package_test.sh CPACK CPACK_CONFIG WORK_DIR LINGUAS
set -euo pipefail

cpack=$1 config=$2 work=$3 linguas=$4
rm -rf "$work"
mkdir -p "$work"
"$cpack" --config "$config" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
debs=("$work"/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { echo "expected one package in $work"; exit 1; }
deb=${debs[0]}

failed=0
field() { dpkg-deb --field "$deb" "$1"; }
expect_field() { # expect_field NAME PATTERN
  local value
  value=$(field "$1")
  if [[ $value =~ $2 ]]; then echo "ok $1: ${value%%$'\n'*}"; else
    echo "FAIL $1: \"$value\" does not match /$2/"; failed=1
  fi
}
expect_field Package '^vorl$'
expect_field Section '^utils$'
expect_field Priority '^optional$'
expect_field Maintainer '^.+ <[^@ ]+@[^@ ]+>$'
expect_field Depends '(^|, )libc6( \(>= [0-9.]+\))?(,|$)'
expect_field Description '^Run a command at an adjusted vorlness'$'\n'' .+'

# The description names every language of the catalogs, in lines that fit
# a terminal.
source "$(dirname "${BASH_SOURCE[0]}")/catalog_languages.sh"
languages=$(catalog_languages "$linguas")
description=$(field Description)
prose=$(tail -n +2 <<<"$description" | tr -s ' \n' '  ')
while IFS=$'\t' read -r lang name _; do
  [[ $prose == *"$name"[,.\ ]* ]] || { echo "FAIL Description: no $name ($lang)"; failed=1; }
done <<<"$languages"
while IFS= read -r line; do
  ((${#line} <= 80)) || { echo "FAIL Description: line longer than 80: $line"; failed=1; }
done <<<"$description"

expected=(
  usr/bin/vorl
  usr/share/bash-completion/completions/vorl
  usr/share/doc/vorl/copyright
  usr/share/fish/vendor_completions.d/vorl.fish
  usr/share/man/man1/vorl.1.gz
  usr/share/zsh/vendor-completions/_vorl
)
for lang in $(sed 's/#.*//' "$linguas"); do
  expected+=("usr/share/locale/$lang/LC_MESSAGES/galdrun.mo")
done
got=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort)
want=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [[ $got != "$want" ]]; then
  echo "package contents differ (- expected, + found):"
  diff <(echo "$want") <(echo "$got") || true
  failed=1
fi
exit $failed
