#!/usr/bin/env bash
# experiments/autogroup/run without the privilege and the minutes its
# experiments need: its usage line, and how it finds the CPU controller on a
# cgroup v1 or v2 file system, tried on directories laid out like one.
#
# Usage: run_test.sh SCRIPT WORK_DIR
set -uo pipefail

script=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
failed=0
fail() { echo "FAIL $*"; failed=1; }

for arguments in "" "vorl extra"; do
  # shellcheck disable=SC2086
  env -i PATH=/usr/bin:/bin LC_ALL=C bash "$script" $arguments >"$work/out" 2>"$work/err"
  status=$?
  [[ $status == 2 ]] || fail "[${arguments:-no argument}]: status $status, expected 2"
  [[ ! -s $work/out ]] || fail "[${arguments:-no argument}]: wrote to stdout: $(<"$work/out")"
  [[ $(<"$work/err") == "usage: experiments/autogroup/run VORL_BINARY" ]] ||
    fail "[${arguments:-no argument}]: stderr \"$(<"$work/err")\""
done
((failed)) || echo "ok usage line and status 2"

# shellcheck source=run
source "$script"

# Rows: name | the files to make under the root, PATH=CONTENT, separated by
# ";" | what cpu_cgroup prints, ROOT standing for the root.
rows=(
  "v2 with the CPU controller|cgroup.controllers=cpuset cpu io memory pids|v2 ROOT cpu.weight"
  "v2, the CPU controller elsewhere|cgroup.controllers=cpuset io memory pids|"
  "v2 with no controller|cgroup.controllers=|"
  "v1|cpu/cpu.shares=1024;cpu/tasks=|v1 ROOT/cpu cpu.shares"
  "v1 beside an empty unified hierarchy|cpu/cpu.shares=1024;unified/cgroup.controllers=|v1 ROOT/cpu cpu.shares"
  "v1 without a cpu hierarchy|memory/tasks=|"
  "no cgroup file system||"
)
index=0
for row in "${rows[@]}"; do
  IFS='|' read -r name files want <<<"$row"
  root=$work/root$((index++))
  mkdir -p "$root"
  IFS=';' read -r -a files <<<"$files"
  for file in "${files[@]}"; do
    mkdir -p "$(dirname "$root/${file%%=*}")"
    echo "${file#*=}" >"$root/${file%%=*}"
  done
  got=$(cpu_cgroup "$root")
  want=${want//ROOT/$root}
  if [[ $got == "$want" ]]; then echo "ok [$name]"; else fail "[$name]: \"$got\", expected \"$want\""; fi
done
exit "$failed"
