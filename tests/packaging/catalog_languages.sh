# shellcheck shell=bash
# Sourced by the tests that check what is said about the catalogs.
# catalog_languages LINGUAS: one line for each language that LINGUAS names,
# in its order: the code, the language's name from the catalog's
# Language-Team header, and its opening and closing quotation marks, split
# by tabs. Fails when a catalog lacks one of them.
catalog_languages() {
  local linguas=$1 lang po name open close
  for lang in $(sed 's/#.*//' "$linguas"); do
    po=$(dirname "$linguas")/$lang.po
    name=$(sed -n 's/^"Language-Team: \([^<]*[^ <]\) <.*/\1/p' "$po")
    open=$(sed -n '/^msgid "`"$/{n;s/^msgstr "\(.*\)"$/\1/p}' "$po")
    close=$(sed -n "/^msgid \"'\"\$/{n;s/^msgstr \"\\(.*\\)\"\$/\\1/p}" "$po")
    [[ -n $name && -n $open && -n $close ]] || { echo "$po: no language name or marks" >&2; return 1; }
    printf '%s\t%s\t%s\t%s\n' "$lang" "$name" "$open" "$close"
  done
}
