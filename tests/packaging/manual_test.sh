#!/usr/bin/env bash
# The manual page lints clean under mandoc, groff and man, in the sources
# and as built, with no troff warning at 40, 60 or 80 columns and no line
# wider than 60 at 60 (a bad page shows that the lint catches both); the
# built page's .TH line names the version that vorl --version prints; and
# its OPTIONS section names every option that vorl --help lists.
#
# Usage: manual_test.sh MANUAL_PAGE BUILT_PAGE_GZ VORL_COMMAND...
# (the command that runs vorl: its binary, after an emulator if it needs one)
set -euo pipefail

page=$1 built_gz=$2
shift 2
vorl=("$@")
export LC_ALL=C.UTF-8 PATH=/usr/bin:/bin MANWIDTH=80
failed=0
source "$(dirname "${BASH_SOURCE[0]}")/manual_lint.sh"

built=$(mktemp --suffix=.1) # mandoc takes the section from the name
bad=$(mktemp --suffix=.1)
trap 'rm -f "$built" "$bad"' EXIT
gzip -dc "$built_gz" >"$built"
manual_lint "$page" "$page" || failed=1
manual_lint "$built" "$built_gz" || failed=1

# The lint catches what it looks for: a path that no 40-column line holds
# and an example wider than 60 columns.
cat >"$bad" <<'EOF'
.TH BAD 1 2027-01-01 "Zel galdrun" "User Commands"
.SH NAME
bad \- a page that the lint rejects
.SH DESCRIPTION
The catalogs are
.IR /usr/share/locale/*/LC_MESSAGES/a\-rather\-long\-domain\-name.mo .
.SH EXAMPLES
.RS 4
.EX
$ bad \-\-with\-an\-example \-\-wider\-than\-sixty\-columns here
.EE
.RE
EOF
report=$(manual_lint "$bad" bad.1) && { echo "the lint passed a bad page"; failed=1; }
for expected in "bad.1: MANWIDTH=40 man --warnings:" "bad.1: lines wider than 60 columns at MANWIDTH=60:"; do
  if [[ $report == *"$expected"* ]]; then
    echo "the lint catches \"$expected\""
  else
    echo "the lint missed \"$expected\" in:"; echo "$report"; failed=1
  fi
done

version=$(env -i LC_ALL=C PATH=/usr/bin:/bin "${vorl[@]}" --version | sed -n '1s/^vorl (Zel galdrun) //p')
th=$(grep -m1 '^\.TH ' "$built")
if [[ -n $version && $th == *" \"Zel galdrun $version\" "* ]]; then
  echo "the built page is of version $version: $th"
else
  echo "the built page's \"$th\" does not name version \"$version\""; failed=1
fi

# The page as text, overstriking removed, from OPTIONS to the next section.
options_section=$(mandoc -T ascii "$page" | sed 's/.\x08//g' |
  awk '/^[A-Z]/ { in_options = ($0 == "OPTIONS") } in_options')
[[ -n $options_section ]] || { echo "no OPTIONS section"; exit 1; }

help=$(env -i LC_ALL=C PATH=/usr/bin:/bin "${vorl[@]}" --help)
options=$(grep -E '^ +-' <<<"$help" | grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u)
[[ -n $options ]] || { echo "no options found in the help"; exit 1; }
for option in $options; do
  if grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$options_section"; then
    echo "documented: $option"
  else
    echo "missing from OPTIONS: $option"; failed=1
  fi
done
exit $failed
