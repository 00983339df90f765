# shellcheck shell=sh
# missing_tool.sh REASON: stands in for a test whose tool is missing. Skips
# (status 77) saying why, unless VORL_CI is set: the project's CI must have
# every tool.
if [ -n "${VORL_CI-}" ]; then
  echo "$1; CI must have every tool the tests use"
  exit 1
fi
echo "$1"
exit 77
