#!/usr/bin/env bash
# needed_tools.cmake on a small project: a test whose tool is missing skips,
# announced at configure in one line naming the tool and the package that
# tools/packages.txt gives for it; in the project's CI (VORL_CI), set at
# configure or only for the tests, the same missing tool fails the run. The
# variable CI of CI services changes nothing.
#
# Usage: needed_tools_test.sh SOURCE_DIR WORK_DIR GENERATOR
# (GENERATOR: the CMake generator to configure with, the build tree's own)
set -uo pipefail

source_dir=$1 work=$2 generator=$3
rm -rf "$work"
project=$work/project
mkdir -p "$project/tools" "$project/tests/support"
cp "$source_dir/tests/needed_tools.cmake" "$project/tests/"
cp "$source_dir/tests/support/missing_tool.sh" "$project/tests/support/"
cat >"$project/tools/packages.txt" <<'LIST'
# purpose package programs
test  shell-pkg   sh
test  absent-pkg  vorl-absent-tool /vorl/absent/file
LIST
cat >"$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(shape LANGUAGES NONE)
enable_testing()
include(tests/needed_tools.cmake)
vorl_test_needing(has_its_tool NEEDS sh COMMAND sh -c "exit 0")
vorl_test_needing(lacks_a_program NEEDS sh vorl-absent-tool COMMAND sh -c "exit 0")
vorl_test_needing(lacks_a_file NEEDS /vorl/absent/file COMMAND sh -c "exit 0")
vorl_check_tools(checks_present_tools sh)
vorl_check_tools(checks_absent_tools sh vorl-absent-tool)
vorl_skipped_test(skips_for_a_reason "skips_for_a_reason: nothing to run here")
if(DEFINED unlisted)
  vorl_test_needing(lacks_an_unlisted_tool NEEDS vorl-unlisted-tool COMMAND true)
endif()
CMAKE

failed=0
fail() { echo "FAIL: $*"; failed=1; }
# configure CI DIR [ARG...], run_ctest CI DIR: with the variable VORL_CI set
# to CI, or unset when that is empty, and the generic CI set all the same;
# the output in configure.out, ctest.out.
configure() {
  local ci=$1 dir=$2
  shift 2
  env -u VORL_CI CI=true ${ci:+VORL_CI=$ci} cmake -S "$project" -B "$work/$dir" -G "$generator" "$@" \
    >"$work/configure.out" 2>&1
}
run_ctest() {
  env -u VORL_CI CI=true ${1:+VORL_CI=$1} ctest --test-dir "$work/$2" --output-on-failure \
    >"$work/ctest.out" 2>&1
}

# Locally, though CI is set: one line each, then skips.
if configure "" local; then
  want="-- lacks_a_program: vorl-absent-tool is missing (Debian package absent-pkg); the test skips
-- lacks_a_file: /vorl/absent/file is missing (Debian package absent-pkg); the test skips
-- checks_absent_tools: vorl-absent-tool is missing (Debian package absent-pkg); the test skips"
  got=$(grep missing "$work/configure.out")
  [[ $got == "$want" ]] || fail "configure said \"$got\", expected \"$want\""
else
  fail "local configure failed: $(cat "$work/configure.out")"
fi
run_ctest "" local || fail "local tests failed: $(cat "$work/ctest.out")"
for test in lacks_a_program lacks_a_file checks_absent_tools; do
  grep -qE "Test +#[0-9]+: $test \.+\*\*\*Skipped" "$work/ctest.out" || fail "$test did not skip"
done
grep -qE "Test +#[0-9]+: skips_for_a_reason \.+\*\*\*Skipped" "$work/ctest.out" ||
  fail "skips_for_a_reason did not skip"
grep -q ": nothing to run here$" <<<"$(ctest --test-dir "$work/local" -V -R skips_for_a_reason 2>&1)" ||
  fail "the skip does not say why"
grep -qE "Test +#[0-9]+: has_its_tool \.+ +Passed" "$work/ctest.out" || fail "has_its_tool did not pass"
grep -q checks_present_tools "$work/ctest.out" && fail "checks_present_tools is a test though nothing is missing"

# CI set only for the tests: each skip fails, saying what is missing.
if run_ctest true local; then
  fail "the tests passed in CI with tools missing"
fi
for test in lacks_a_program lacks_a_file checks_absent_tools; do
  grep -qE "Test +#[0-9]+: $test \.+\*\*\*Failed" "$work/ctest.out" || fail "$test did not fail in CI"
done
grep -qE "Test +#[0-9]+: skips_for_a_reason \.+\*\*\*Skipped" "$work/ctest.out" ||
  fail "a skip for a reason other than a missing tool failed in CI"
grep -q "vorl-absent-tool is missing (Debian package absent-pkg); CI must have every tool" "$work/ctest.out" ||
  fail "the CI failure does not name the tool and its package"

# CI set at configure: the configure fails, naming each.
configure true ci &&
  fail "the configure passed in CI with tools missing"
for what in "lacks_a_program: vorl-absent-tool" "lacks_a_file: /vorl/absent/file"; do
  grep -qF "$what is missing (Debian package absent-pkg); CI must have every tool" \
    <<<"$(tr -s ' \n' ' ' <"$work/configure.out")" ||
    fail "the CI configure does not name $what"
done

# A tool that the list does not name is a fault of the list, found at once.
configure "" unlisted -Dunlisted=1 &&
  fail "a tool missing from the list went unnoticed"
grep -q "names no package that provides vorl-unlisted-tool" "$work/configure.out" ||
  fail "no error for the unlisted tool: $(cat "$work/configure.out")"

((failed)) || echo "ok"
exit $failed
