# Sourced by the manual page tests.
#
# manual_lint PAGE LABEL: what mandoc, groff and man warn about in PAGE (an
# uncompressed page), each tool's lines after a header naming LABEL and the
# tool; status 1 when any says anything. groff runs without -k, as a
# maintainer's lint does: it reads no coding line, so a page must be ASCII.
manual_lint() {
  local page=$1 label=$2 report status=0
  report=$(mandoc -T lint -W warning "$page" 2>&1) || true
  if [[ -n $report ]]; then echo "$label: mandoc -T lint -W warning:"; echo "$report"; status=1; fi
  report=$(groff -ww -z -man "$page" 2>&1) || true
  if [[ -n $report ]]; then echo "$label: groff -ww -z -man:"; echo "$report"; status=1; fi
  report=$(man -l --warnings -E UTF-8 -Tutf8 "$page" 2>&1 >/dev/null) || true
  if [[ -n $report ]]; then echo "$label: man --warnings:"; echo "$report"; status=1; fi
  return $status
}
