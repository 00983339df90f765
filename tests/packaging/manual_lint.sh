# shellcheck shell=bash
# Sourced by the manual page tests.
#
# manual_lint PAGE LABEL: what mandoc, groff and man warn about in PAGE (an
# uncompressed page), each tool's lines after a header naming LABEL and the
# tool; status 1 when any says anything. groff runs without -k, as a
# maintainer's lint does: it reads no coding line, so a page must be ASCII.
# man renders the page as a reader's terminal would, at 40, 60 and 80
# columns: no width may make troff warn (a long word or path alone on a
# line cannot be adjusted), and at 60 and 80 no line, the examples' least
# of all, may be wider than the terminal.
manual_lint() {
  local page=$1 label=$2 report status=0 width
  report=$(mandoc -T lint -W warning "$page" 2>&1) || true
  if [[ -n $report ]]; then echo "$label: mandoc -T lint -W warning:"; echo "$report"; status=1; fi
  report=$(groff -ww -z -man "$page" 2>&1) || true
  if [[ -n $report ]]; then echo "$label: groff -ww -z -man:"; echo "$report"; status=1; fi
  report=$(man -l --warnings -E UTF-8 -Tutf8 "$page" 2>&1 >/dev/null) || true
  if [[ -n $report ]]; then echo "$label: man --warnings:"; echo "$report"; status=1; fi
  for width in 40 60 80; do
    report=$(MANWIDTH=$width man -l --warnings -E UTF-8 "$page" 2>&1 >/dev/null) || true
    if [[ -n $report ]]; then
      echo "$label: MANWIDTH=$width man --warnings:"; echo "$report"; status=1
    fi
  done
  for width in 60 80; do
    report=$(manual_wide_lines "$page" $width)
    if [[ -n $report ]]; then
      echo "$label: lines wider than $width columns at MANWIDTH=$width:"; echo "$report"; status=1
    fi
  done
  return $status
}

# manual_wide_lines PAGE WIDTH: the lines of PAGE rendered by man at WIDTH
# columns that are wider than that, each after its width. Characters are
# counted in UTF-8, as the terminal shows them.
manual_wide_lines() {
  local page=$1 width=$2 line
  MANWIDTH=$width man -l -E UTF-8 "$page" 2>/dev/null | sed 's/.\x08//g' |
    while IFS= read -r line; do
      if ((${#line} > width)); then echo "${#line}: $line"; fi
    done
}
