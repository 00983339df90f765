#!/bin/sh
# formatted.sh MAJOR CLANG_FORMAT FILE...: whether the files are as the
# committed .clang-format says. The style is kept with clang-format MAJOR;
# another version formats some lines otherwise, so with it the check says
# nothing and skips (status 77), but in the project's CI (VORL_CI set and not
# empty), which must have the style's version.
major=$1 clang_format=$2
shift 2
found=$("$clang_format" --version | sed -n 's/.*clang-format version \([0-9]*\).*/\1/p')
if [ "$found" != "$major" ]; then
  if [ -n "${VORL_CI-}" ]; then
    echo "clang-format ${found:-of an unknown version} is not $major, the style's; CI must have clang-format $major"
    exit 1
  fi
  echo "clang-format ${found:-of an unknown version} is not $major, the version the style is kept with: the check skips"
  exit 77
fi
exec "$clang_format" --dry-run --Werror "$@"
