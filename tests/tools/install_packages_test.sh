#!/usr/bin/env bash
# tools/install-packages against stand-ins for dpkg-query, apt-get, sudo and
# id: it installs exactly the missing packages of the purposes asked for,
# touches apt only when something is missing, and every way it can fail
# (no dpkg, no apt, neither root nor sudo, no network, a package the
# archive lacks) ends with one line on stderr and status 1.
#
# Usage: install_packages_test.sh SCRIPT WORK_DIR
set -uo pipefail

script=$1 work=$2
rm -rf "$work"
mkdir -p "$work"

# The stand-ins, steered by the environment; each call is logged.
stubs=$work/stubs
mkdir -p "$stubs"
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/bash
package=${!#}
[[ " $STUB_INSTALLED " == *" $package "* ]] || { echo "dpkg-query: no packages found matching $package" >&2; exit 1; }
printf 'install ok installed'
STUB
cat >"$stubs/apt-get" <<'STUB'
#!/bin/bash
echo "apt-get $*" >>"$STUB_LOG"
# Offline, apt-get update fails (STUB_OFFLINE=fail) or, as it does when it
# reaches no archive at all, only warns (STUB_OFFLINE=warn).
if [[ $* == *update* && -n ${STUB_OFFLINE-} ]]; then
  echo "W: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease  Temporary failure resolving 'deb.debian.org'"
  [[ $STUB_OFFLINE == warn ]] && { echo "W: Some index files failed to download. They have been ignored, or old ones used instead."; exit 0; }
  echo "E: Some index files failed to download. They have been ignored, or old ones used instead."
  exit 100
fi
for p in "$@"; do
  [[ " ${STUB_UNKNOWN-} " == *" $p "* ]] && { echo "E: Unable to locate package $p"; exit 100; }
done
exit 0
STUB
cat >"$stubs/sudo" <<'STUB'
#!/bin/bash
[[ $1 == -n ]] && shift
[[ -n ${STUB_SUDO_OK-} ]] || { echo "sudo: a password is required" >&2; exit 1; }
[[ $1 == true ]] || echo "sudo $1" >>"$STUB_LOG"
exec "$@"
STUB
printf '#!/bin/bash\necho "$STUB_UID"\n' >"$stubs/id"
chmod +x "$stubs"/*

# The script beside a list of its own: purposes build and test share b.
mkdir -p "$work/tools"
cp "$script" "$work/tools/install-packages"
cat >"$work/tools/packages.txt" <<'LIST'
# purpose package programs
build  a  a-tool
build  b
test   b
test   c  c-tool
LIST

# name | stand-ins present | environment | arguments | status | stderr (glob) | apt calls
cases=(
  "all there|dpkg-query apt-get|STUB_INSTALLED='a b c'|build test|0||"
  "one missing|dpkg-query apt-get|STUB_INSTALLED='a b'|build test|0||apt-get update -qq;apt-get install -y -qq --no-install-recommends c"
  "missing ones listed once|dpkg-query apt-get|STUB_INSTALLED=|build test|0||apt-get update -qq;apt-get install -y -qq --no-install-recommends a b c"
  "only the purposes asked|dpkg-query apt-get|STUB_INSTALLED='a b'|build|0||"
  "no purpose|dpkg-query apt-get|||1|install-packages: usage: *|"
  "unknown purpose|dpkg-query apt-get||docs|1|install-packages: no purpose 'docs'*|"
  "no dpkg|apt-get||build|1|install-packages: not a Debian system*a b*|"
  "no apt|dpkg-query|STUB_INSTALLED=|build|1|install-packages: no apt-get to install: a b|"
  "no root, no sudo|dpkg-query apt-get|STUB_INSTALLED= STUB_UID=1000|build|1|install-packages: needs root or sudo to install: a b|"
  "sudo wants a password|dpkg-query apt-get sudo|STUB_INSTALLED= STUB_UID=1000|build|1|install-packages: needs root or sudo to install: a b|"
  "through sudo|dpkg-query apt-get sudo|STUB_INSTALLED= STUB_UID=1000 STUB_SUDO_OK=1|build|0||sudo apt-get;apt-get update -qq;sudo apt-get;apt-get install -y -qq --no-install-recommends a b"
  "no network|dpkg-query apt-get|STUB_INSTALLED= STUB_OFFLINE=fail|build|1|install-packages: apt-get update failed (no network?): W: Failed to fetch*Temporary failure resolving*|apt-get update -qq"
  "no network, only warned|dpkg-query apt-get|STUB_INSTALLED= STUB_OFFLINE=warn|build|1|install-packages: apt-get update failed (no network?): W: Failed to fetch*Temporary failure resolving*|apt-get update -qq"
  "not in the archive|dpkg-query apt-get|STUB_INSTALLED='a b' STUB_UNKNOWN=c|test|1|install-packages: apt-get install failed: E: Unable to locate package c|apt-get update -qq;apt-get install -y -qq --no-install-recommends c"
)

source "$(dirname "${BASH_SOURCE[0]}")/row_checks.sh"
failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r name present environment arguments want_status want_stderr want_calls <<<"$row"
  bin=$work/bin
  rm -rf "$bin" "$work/log"
  mkdir -p "$bin"
  # The plain tools the script uses, and only the stand-ins of this row.
  for tool in bash env awk sort grep mktemp rm dirname tail true; do
    ln -s "$(type -P "$tool")" "$bin/$tool"
  done
  for stub in $present id; do ln -s "$stubs/$stub" "$bin/$stub"; done
  : >"$work/log"
  eval "export STUB_UID=0 STUB_LOG=$work/log $environment"
  PATH=$bin "$work/tools/install-packages" $arguments >"$work/stdout" 2>"$work/stderr"
  status=$?
  unset STUB_INSTALLED STUB_OFFLINE STUB_UNKNOWN STUB_SUDO_OK
  calls=$(paste -sd';' "$work/log")
  problems=()
  [[ $status == "$want_status" ]] || problems+=("status $status, expected $want_status")
  expect_stderr "$want_stderr" "$work/stderr"
  [[ $calls == "$want_calls" ]] || problems+=("apt calls \"$calls\", expected \"$want_calls\"")
  if [[ -n $want_calls ]]; then
    [[ $(<"$work/stdout") == "install-packages: installing "* ]] || problems+=("no line naming what it installs")
  else
    [[ ! -s $work/stdout ]] || problems+=("unexpected stdout: $(<"$work/stdout")")
  fi
  report_row "$name"
done
exit $failed
