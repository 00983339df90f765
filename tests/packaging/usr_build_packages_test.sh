#!/usr/bin/env bash
# The packages of a build configured for another prefix than theirs (a
# source install's /usr/local, as the presets of the test suites have it):
# its vorl would look for the catalogs where the packages do not put them,
# so a build of vorl alone of its own, with the same compilers, flags and
# settings and the packages' prefix, is packaged and tested instead.
#
# Usage: usr_build_packages_test.sh CMAKE SOURCE_DIR GENERATOR SETTINGS TREE PACKAGE_TEST ARG...
# (SETTINGS: the initial cache of that build; TREE: where it is built;
# PACKAGE_TEST ARG...: package_test.sh and its arguments, for TREE's CPackConfig.cmake)
set -euo pipefail

cmake=$1 source=$2 generator=$3 settings=$4 tree=$5
shift 5
rm -rf "$tree"
log=$tree.log
if ! { "$cmake" -S "$source" -B "$tree" -G "$generator" -C "$settings" &&
  "$cmake" --build "$tree" --parallel 4; } >"$log" 2>&1; then
  echo "the build for the packages' prefix failed:"
  cat "$log"
  exit 1
fi
exec bash "$@"
