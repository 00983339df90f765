# shellcheck shell=bash
# Sourced by the completion tests. replies_match LINE EXPECTED GOT: whether
# the sorted, blank-joined replies GOT are EXPECTED, or, when EXPECTED ends
# in "…", include each of its words. Prints the failure otherwise.
replies_match() {
  local line=$1 expected=$2 got=$3 want
  if [[ $expected == *'…' ]]; then
    for want in ${expected%…}; do
      [[ " $got " == *" $want "* ]] || { echo "FAIL [$line]: $want not in: ${got:0:200}"; return 1; }
    done
  elif [[ $got != "$expected" ]]; then
    echo "FAIL [$line]: expected \"$expected\", got \"$got\""
    return 1
  fi
}
