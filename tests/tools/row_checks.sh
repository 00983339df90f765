# shellcheck shell=bash
# The checks that the set-up command tests make of each row's outcome. They
# add to the caller's array "problems"; report_row prints the row's verdict
# and sets the caller's "failed".

# expect_stderr WANT FILE: nothing on standard error when WANT is empty,
# otherwise one line that matches the pattern WANT.
expect_stderr() {
  local want=$1 file=$2 stderr
  stderr=$(<"$file")
  if [[ -z $want ]]; then
    [[ -z $stderr ]] || problems+=("unexpected stderr: $stderr")
  else
    [[ $(wc -l <"$file") == 1 ]] || problems+=("stderr is not one line: $stderr")
    # shellcheck disable=SC2053
    [[ $stderr == $want ]] || problems+=("stderr \"$stderr\", expected \"$want\"")
  fi
}

# report_row NAME: "ok [NAME]", or a FAIL line for each problem found.
report_row() {
  local name=$1 problem
  if ((${#problems[@]})); then
    # shellcheck disable=SC2034 # the caller's variable
    failed=1
    for problem in "${problems[@]}"; do echo "FAIL [$name]: $problem"; done
  else
    echo "ok [$name]"
  fi
}
