#!/usr/bin/env bash
# The manual page lints clean under mandoc and man, and its OPTIONS section
# names every option that vorl --help lists.
#
# Usage: manual_test.sh MANUAL_PAGE VORL_COMMAND...
# (the command that runs vorl: its binary, after an emulator if it needs one)
set -euo pipefail

page=$1
shift
vorl=("$@")
export LC_ALL=C.UTF-8 PATH=/usr/bin:/bin MANWIDTH=80
failed=0

lint=$(mandoc -T lint "$page" 2>&1) || true
if [[ -n $lint ]]; then echo "mandoc -T lint:"; echo "$lint"; failed=1; fi

warnings=$(man -l --warnings -E UTF-8 -Tutf8 "$page" 2>&1 >/dev/null) || true
if [[ -n $warnings ]]; then echo "man --warnings:"; echo "$warnings"; failed=1; fi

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
