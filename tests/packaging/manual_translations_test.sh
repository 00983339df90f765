#!/usr/bin/env bash
# The translated manual pages: every translation in po/man covers every
# paragraph of the English page as it stands, with nothing fuzzy or
# untranslated (and a changed English page is caught as out of date); every
# built page lints clean in mandoc, groff and man, is in its language and
# carries the built English page's date and source (with the version).
#
# Usage: manual_translations_test.sh PO4A MSGFMT SOURCE_DIR MANUAL_DIR WORK_DIR
set -euo pipefail

po4a=$1 msgfmt=$2 source=$3 manuals=$4 work=$5
export LC_ALL=C.UTF-8 PATH=/usr/bin:/bin MANWIDTH=80
rm -rf "$work"
mkdir -p "$work"
langs=$(sed -n 's/^\[po4a_langs\]//p' "$source/po/man/po4a.cfg")
[[ -n $langs ]] || { echo "no languages in po/man/po4a.cfg"; exit 1; }

# up_to_date TREE: merges TREE's English page into copies of TREE's
# translations, as update-man-po would, and checks that nothing is missing.
up_to_date() {
  local tree=$1 out=$work/merge.$RANDOM
  mkdir -p "$out/po/man"
  (cd "$out" && "$po4a" --no-translations --srcdir "$tree" --destdir "$out" \
    "$tree/po/man/po4a.cfg" >/dev/null 2>&1) || { echo "po4a failed on $tree"; return 1; }
  local paragraphs report status=0 lang pot=$out/po/man/vorl.1.pot
  # po4a writes the template only when it changed.
  [[ -f $pot ]] || pot=$tree/po/man/vorl.1.pot
  paragraphs=$(($(grep -c '^msgid ' "$pot") - 1))
  for lang in $langs; do
    for po in "$tree/po/man/$lang.po" "$out/po/man/$lang.po"; do
      report=$("$msgfmt" --check --statistics --output-file=/dev/null "$po" 2>&1) || true
      if [[ $report != "$paragraphs translated messages." ]]; then
        echo "$lang out of date (${po#"$out/"}): $report"; status=1
      fi
    done
  done
  return $status
}

failed=0
if up_to_date "$source"; then
  echo "translations cover every paragraph: $langs"
else
  failed=1
fi

# The same check must notice an English paragraph that changed.
changed=$work/changed
mkdir -p "$changed/man" "$changed/po"
cp "$source/man/vorl.1" "$changed/man/"
cp -r "$source/po/man" "$changed/po/"
sed -i 's/^prints its current vorlness as a decimal number and a newline\.$/prints its vorlness./' \
  "$changed/man/vorl.1"
cmp -s "$source/man/vorl.1" "$changed/man/vorl.1" && { echo "could not change the English page"; exit 1; }
if report=$(up_to_date "$changed"); then
  echo "a changed English paragraph went unnoticed"; failed=1
else
  echo "a changed English paragraph is caught:"; echo "$report"
fi

render() { man -l -E UTF-8 -Tutf8 "$1" 2>/dev/null | sed 's/.\x08//g' | grep .; }
name_line() { grep -m1 -E '^ +vorl - ' <<<"$1" | sed 's/^ *//'; }
source "$(dirname "${BASH_SOURCE[0]}")/manual_lint.sh"
gzip -dc "$manuals/vorl.1.gz" >"$work/vorl.1"
english=$(render "$work/vorl.1")
for lang in $langs; do
  page=$work/vorl.$lang.1
  gzip -dc "$manuals/$lang/vorl.1.gz" >"$page"
  manual_lint "$page" "$lang" || failed=1
  text=$(render "$page")
  # The name line is translated; the footer (source, date, title) is not.
  if [[ $(name_line "$text") == $(name_line "$english") ]]; then
    echo "$lang: the name line is not translated"; failed=1
  fi
  if [[ $(tail -n1 <<<"$text") != $(tail -n1 <<<"$english") ]]; then
    echo "$lang: footer \"$(tail -n1 <<<"$text")\" differs from \"$(tail -n1 <<<"$english")\""
    failed=1
  fi
  ((failed)) || echo "$lang: $(name_line "$text")"
done
exit $failed
