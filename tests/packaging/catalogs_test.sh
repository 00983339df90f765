#!/usr/bin/env bash
# Every catalog named in po/LINGUAS translates every key of a template freshly
# extracted from the sources, with nothing fuzzy or untranslated, and passes
# msgfmt --check without a single warning. Formats are checked against the
# template's own flags, so a translation must take the same conversions.
# Its header names its language and team, declares UTF-8, and has the
# language's plural rule wherever msginit knows one; its quotation marks
# are the language's own, not the ASCII keys.
#
# Usage: catalogs_test.sh WORK_DIR MSGFMT MSGMERGE MSGCAT MSGINIT -- XGETTEXT_COMMAND...
# (run from the source tree).
set -euo pipefail

work=$1 msgfmt=$2 msgmerge=$3 msgcat=$4 msginit=$5
shift 6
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

# field PO NAME: the value of the header field NAME.
field() {
  "$msgcat" --no-wrap "$1" | sed -n "/^msgid \"\"\$/,/^\$/s/^\"$2: \\(.*\\)\\\\n\"\$/\\1/p"
}
# translation PO KEY: the msgstr of the one-line msgid KEY.
translation() {
  "$msgcat" --no-wrap "$1" | awk -v key="msgid \"$2\"" '$0 == key { getline; print; exit }'
}
expect() { # expect WHAT GOT WANTED
  [[ $2 == "$3" ]] || { echo "$1: \"$2\", expected \"$3\""; failed=1; }
}
header() { # header LANG PO
  expect "$2 Language" "$(field "$2" Language)" "$1"
  expect "$2 Content-Type" "$(field "$2" Content-Type)" "text/plain; charset=UTF-8"
  [[ $(field "$2" Language-Team) =~ ^[A-Z][^\<]*[^\ \<]\ \< ]] ||
    { echo "$2: Language-Team does not start with the language's name"; failed=1; }
  local known
  known=$("$msginit" --no-translator --locale="$1.UTF-8" --input="$work/galdrun.pot" \
    --output-file=- 2>/dev/null | field - Plural-Forms)
  if [[ -n $known ]]; then
    expect "$2 Plural-Forms" "$(field "$2" Plural-Forms)" "$known"
  else
    [[ $(field "$2" Plural-Forms) == nplurals=* ]] || { echo "$2: no Plural-Forms"; failed=1; }
  fi
  local key
  for key in '`' "'"; do
    [[ $(translation "$2" "$key") != "msgstr \"$key\"" ]] ||
      { echo "$2: the quotation mark $key is left as it is"; failed=1; }
  done
}

for lang in $(sed 's/#.*//' po/LINGUAS); do
  # The catalog as committed, then merged with the fresh template so that
  # new keys and the template's format flags count.
  check "po/$lang.po" "po/$lang.po"
  header "$lang" "po/$lang.po"
  "$msgmerge" --quiet --no-fuzzy-matching --output-file="$work/$lang.po" "po/$lang.po" "$work/galdrun.pot"
  check "po/$lang.po merged with the sources" "$work/$lang.po"
  ((failed)) || echo "$lang: all $keys keys translated"
done
exit $failed
