#!/usr/bin/env bash
# Two package builds of the same sources make byte-identical .deb and .rpm
# files, and every time stamp in them is the time of the last commit. The
# first builds the checkout under umask 022, taking that time from git; the
# second, a second later under umask 077, builds a copy of the sources in
# another directory (new file times, no git), given the time as a packager
# building from a tarball would give it, in SOURCE_DATE_EPOCH.
#
# Usage: reproducible_test.sh CMAKE CPACK SOURCE_DIR WORK_DIR C_COMPILER CXX_COMPILER
#          GENERATOR [CMAKE_OPTION...]   (a cross build's toolchain file, for one)
set -euo pipefail

cmake=$1 cpack=$2 source=$3 work=$4 cc=$5 cxx=$6 generator=$7
shift 7
options=("$@")
# Sources from a tarball have no commit to take the time from, and git
# refuses a checkout that another user owns: git says which.
commit_time=$(git -C "$source" log -1 --format=%ct 2>/dev/null) || {
  echo "skipped: no commit time for $source: $(git -C "$source" log -1 2>&1 | head -n 1)"
  [[ -n ${VORL_CI-} ]] && exit 1
  exit 77
}

rm -rf "$work"
mkdir -p "$work"
# package_build SOURCE DIR UMASK [SOURCE_DATE_EPOCH]: configures, builds and
# packages SOURCE in DIR.
package_build() {
  mkdir -p "$(dirname "$2")"
  (
    umask "$3"
    if [[ -n ${4-} ]]; then export SOURCE_DATE_EPOCH=$4; else unset SOURCE_DATE_EPOCH; fi
    "$cmake" -S "$1" -B "$2" -G "$generator" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DBUILD_TESTING=OFF -DVORL_BENCHMARKS=OFF \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" "${options[@]}" &&
      "$cmake" --build "$2" &&
      cd "$2" && "$cpack" -G 'DEB;RPM'
  ) >"$2.log" 2>&1 || { cat "$2.log"; exit 1; }
}
package_build "$source" "$work/first" 022
sleep 1
# The sources as they are, committed or not, without what git ignores.
mkdir -p "$work/second/source"
git -C "$source" ls-files -z --cached --others --exclude-standard |
  tar -C "$source" --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$work/second/source" -xmf -
package_build "$work/second/source" "$work/second/build" 077 "$commit_time"

failed=0
for pattern in '*.deb' '*.rpm'; do
  # shellcheck disable=SC2206 # the pattern is to be expanded here
  first=("$work"/first/$pattern)
  [[ ${#first[@]} == 1 && -f ${first[0]} ]] || { echo "expected one $pattern in $work/first"; exit 1; }
  name=${first[0]##*/}
  if cmp "${first[0]}" "$work/second/build/$name"; then echo "ok $name: identical"; else failed=1; fi
done

deb=("$work"/first/*.deb)
rpm=("$work"/first/*.rpm)
# The members of both archives of the .deb, the RPM's build time and the
# time of each file in it, in UTC.
export TZ=UTC
stamps=$(
  for part in --ctrl-tarfile --fsys-tarfile; do
    dpkg-deb "$part" "${deb[0]}" | tar -tv --full-time | awk '{ print $4 " " $5 }'
  done
  date -u -d "@$(rpm -qp --qf '%{BUILDTIME}' "${rpm[0]}")" '+%Y-%m-%d %H:%M:%S'
  rpm -qp --qf '[%{FILEMTIMES}\n]' "${rpm[0]}" | while read -r t; do date -u -d "@$t" '+%Y-%m-%d %H:%M:%S'; done
)
want=$(date -u -d "@$commit_time" '+%Y-%m-%d %H:%M:%S')
others=$(grep -vxF "$want" <<<"$stamps" || true)
if [[ -z $others ]]; then echo "ok every time stamp is the last commit's, $want"; else
  echo "FAIL time stamps other than the last commit's ($want):"
  sort -u <<<"$others"
  failed=1
fi
exit $failed
