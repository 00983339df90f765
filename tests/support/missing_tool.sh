# missing_tool.sh REASON: stands in for a test whose tool is missing. Skips
# (status 77) saying why, unless CI is set, where every tool must be there.
if [ -n "${CI-}" ]; then
  echo "$1; CI must have every tool the tests use"
  exit 1
fi
echo "$1"
exit 77
