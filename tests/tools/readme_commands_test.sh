#!/usr/bin/env bash
# README gives the two set-up commands, and CI runs the test command as
# README gives it: a change to one that misses the other fails here.
#
# Usage: readme_commands_test.sh README CI_RUN
set -euo pipefail

readme=$1 ci_run=$2
build_command='tools/build && build/vorl/vorl -n 7 build/vorl/vorl'
test_command='tools/test'

status=0
for command in "$build_command" "$test_command"; do
  if ! grep -qxF "    $command" "$readme"; then
    echo "README gives no command line \"$command\""
    status=1
  fi
done
if ! sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$ci_run" |
  grep -xF "$test_command" >/dev/null; then
  echo "$ci_run does not run README's test command \"$test_command\""
  status=1
fi
((status == 0)) && echo "README gives both commands; $ci_run runs the test command"
exit "$status"
