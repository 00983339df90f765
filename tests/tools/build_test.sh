#!/usr/bin/env bash
# tools/build on a small project of the same shape (a preset "vorl" whose
# build makes build/vorl/vorl): a set-up, configure or build that fails ends
# with one line and status 1 and leaves nothing that trips the next run; a
# tree left by a configure that never finished is made anew, not reused; a
# second run builds nothing.
#
# tools/build builds with the presets' generator, Ninja, and reads its
# output: where Ninja is not installed (a packager's build with make), this
# skips (status 77), but in the project's CI (VORL_CI set).
#
# Usage: build_test.sh SOURCE_DIR WORK_DIR
set -uo pipefail

source_dir=$1 work=$2
ninja=$(PATH=/usr/bin:/bin type -P ninja) || true
if [[ ! -f $ninja || ! -x $ninja ]]; then
  if [[ -n ${VORL_CI-} ]]; then
    echo "ninja is missing (Debian package ninja-build); CI must have every tool the tests use"
    exit 1
  fi
  echo "ninja is missing (Debian package ninja-build): tools/build, which builds with it, is not tried"
  exit 77
fi
rm -rf "$work"
project=$work/project
mkdir -p "$project/tools" "$work/stubs"
cp "$source_dir/tools/build" "$source_dir/tools/install-packages" "$source_dir/tools/packages.txt" \
  "$project/tools/"

# Configure fails while BREAK_CONFIGURE is set or the cache says POISONED;
# the build fails while BREAK_BUILD is set.
cat >"$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(shape LANGUAGES NONE)
if(DEFINED ENV{BREAK_CONFIGURE})
  message(FATAL_ERROR "Could not find msgfmt")
endif()
if(POISONED)
  message(FATAL_ERROR "a cache left by an unfinished configure")
endif()
add_custom_command(OUTPUT vorl
  COMMAND sh -c "if [ -n \"$BREAK_BUILD\" ]; then echo 'vorl.cc:1: error: broken'; exit 1; fi; printf '#!/bin/sh\\necho 7\\n' >vorl; chmod +x vorl"
  VERBATIM)
add_custom_target(program ALL DEPENDS vorl)
CMAKE
cat >"$project/CMakePresets.json" <<'JSON'
{
  "version": 6,
  "configurePresets": [
    { "name": "vorl", "generator": "Ninja", "binaryDir": "${sourceDir}/build/vorl" }
  ],
  "buildPresets": [{ "name": "vorl", "configurePreset": "vorl" }]
}
JSON

# dpkg-query finds every package installed unless NOTHING_INSTALLED is set;
# then, with no apt-get on PATH, the install fails.
cat >"$work/stubs/dpkg-query" <<'STUB'
#!/bin/bash
[[ -z ${NOTHING_INSTALLED-} ]] || exit 1
printf 'install ok installed'
STUB
chmod +x "$work/stubs/dpkg-query"
empty=$work/empty
mkdir -p "$empty"
for tool in bash env awk sort grep mktemp rm dirname tail cat; do ln -s "$(type -P "$tool")" "$empty/$tool"; done
ln -s "$work/stubs/dpkg-query" "$empty/dpkg-query"

tree=$project/build/vorl
poison() { rm -f "$tree/configured"; echo "POISONED:BOOL=ON" >>"$tree/CMakeCache.txt"; }
no_tree() { [[ ! -e $tree ]]; }
built() { [[ $("$tree/vorl" 2>/dev/null) == 7 ]]; }

# name | environment | set-up before | status | stdout | stderr (glob) | check after
cases=(
  "nothing installable|NOTHING_INSTALLED=1 PATH=$empty||1||install-packages: no apt-get to install: *|no_tree"
  "configure fails|BREAK_CONFIGURE=1||1||build: configure failed: Could not find msgfmt (log: build/vorl.log)|no_tree"
  "then succeeds|||0|build: built build/vorl/vorl||built"
  "second run|||0|build: build/vorl/vorl is up to date||built"
  "unfinished configure||poison|0|build: built build/vorl/vorl||built"
  "reconfigure fails|BREAK_CONFIGURE=1||1||build: configure failed: *|no_tree"
  "then succeeds again|||0|build: built build/vorl/vorl||built"
  "build fails|BREAK_BUILD=1|rm -f $tree/vorl|1||build: build failed: vorl.cc:1: error: broken (log: build/vorl.log)|"
  "then builds|||0|build: built build/vorl/vorl||built"
)

source "$(dirname "${BASH_SOURCE[0]}")/row_checks.sh"
failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r name environment setup want_status want_stdout want_stderr check <<<"$row"
  $setup
  (
    export PATH=$work/stubs:/usr/bin:/bin
    [[ -z $environment ]] || export ${environment?}
    "$project/tools/build" >"$work/stdout" 2>"$work/stderr"
  )
  status=$?
  stdout=$(<"$work/stdout")
  problems=()
  [[ $status == "$want_status" ]] || problems+=("status $status, expected $want_status")
  [[ $stdout == "$want_stdout" ]] || problems+=("stdout \"$stdout\", expected \"$want_stdout\"")
  expect_stderr "$want_stderr" "$work/stderr"
  [[ -z $check ]] || $check || problems+=("after the run: $check does not hold")
  report_row "$name"
done
exit $failed
