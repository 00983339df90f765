#!/usr/bin/env bash
# Every catalog named in po/LINGUAS translates every key of a template freshly
# extracted from the sources, with nothing fuzzy or untranslated, and passes
# msgfmt --check without a single warning. Formats are checked against the
# template's own flags, so a translation must take the same conversions.
#
# Usage: catalogs_test.sh WORK_DIR MSGFMT MSGMERGE MSGCAT -- XGETTEXT_COMMAND...
# (run from the source tree).
set -euo pipefail

work=$1 msgfmt=$2 msgmerge=$3 msgcat=$4
shift 5
export LC_ALL=C

rm -rf "$work"
mkdir -p "$work"
"$@" --output="$work/galdrun.pot"

keys=$(("$("$msgcat" --no-wrap "$work/galdrun.pot" | grep -c '^msgid ')" - 1))
for key in '`' "'"; do
  grep -qx "msgid \"$key\"" "$work/galdrun.pot" || { echo "template lacks the key $key"; exit 1; }
done

failed=0
check() { # check NAME PO
  local report
  if ! report=$("$msgfmt" --check --statistics --output-file=/dev/null "$2" 2>&1); then
    echo "$1: msgfmt --check failed:"; echo "$report"; failed=1
  elif [[ $report != "$keys translated messages." ]]; then
    echo "$1: expected \"$keys translated messages.\", got:"; echo "$report"; failed=1
  fi
}

for lang in $(sed 's/#.*//' po/LINGUAS); do
  # The catalog as committed, then merged with the fresh template so that
  # new keys and the template's format flags count.
  check "po/$lang.po" "po/$lang.po"
  "$msgmerge" --quiet --no-fuzzy-matching --output-file="$work/$lang.po" "po/$lang.po" "$work/galdrun.pot"
  check "po/$lang.po merged with the sources" "$work/$lang.po"
  ((failed)) || echo "$lang: all $keys keys translated"
done
exit $failed
