#!/usr/bin/env bash
# README's table of translations lists exactly the catalogs of LINGUAS, in
# its order, each with the name and the quotation marks its catalog gives.
#
# Usage: readme_languages_test.sh README LINGUAS
set -euo pipefail

readme=$1 linguas=$2
source "$(dirname "${BASH_SOURCE[0]}")/catalog_languages.sh"

header='| language | code | quotation marks |'
grep -qxF "$header" "$readme" || { echo "README has no line \"$header\""; exit 1; }
got=$(awk -v header="$header" '
  $0 == header { inside = 1; getline; next }
  inside && !/^\|/ { exit }
  inside { print }' "$readme")
want=$(catalog_languages "$linguas" | while IFS=$'\t' read -r lang name open close; do
  printf '| %s | `%s` | %s…%s |\n' "$name" "$lang" "$open" "$close"
done)
if [[ $got != "$want" ]]; then
  echo "README's table of translations differs from the catalogs (- catalogs, + README):"
  diff <(echo "$want") <(echo "$got") || true
  exit 1
fi
echo "README lists the $(wc -l <<<"$want") languages of $linguas"
