# The coverage build's tests (VORL_COVERAGE, preset coverage): the harness
# gives every program it starts a directory of counters of its own under
# coverage-counters/ (tests/support/run_program.cc); coverage_reset clears
# the counters before the suite and coverage_check, after it, merges them
# and holds the uncovered lines and branches of src/ and lib/ to the list of
# accepted ones. The preset's workflow runs the three in turn.
if(NOT VORL_COVERAGE)
  return()
endif()

set(vorl_coverage_counters ${PROJECT_BINARY_DIR}/coverage-counters)
# The components of the build directory, which each run's prefix strips off
# the counters' absolute file names.
string(REGEX MATCHALL "[^/]+" vorl_build_components "${PROJECT_BINARY_DIR}")
list(LENGTH vorl_build_components vorl_build_depth)
target_compile_definitions(vorl_test_support PUBLIC
  VORL_TEST_COVERAGE_COUNTERS="${vorl_coverage_counters}"
  VORL_TEST_COVERAGE_STRIP="${vorl_build_depth}")

add_test(NAME coverage_reset
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DCOUNTERS=${vorl_coverage_counters}
    -P ${CMAKE_CURRENT_LIST_DIR}/reset.cmake)

# gcov and gcov-tool must be of the compiler's own version.
string(REGEX REPLACE "\\..*" "" vorl_gcc_major "${CMAKE_CXX_COMPILER_VERSION}")
set(vorl_gcov gcov-${vorl_gcc_major})
set(vorl_gcov_tool gcov-tool-${vorl_gcc_major})
find_program(VORL_TOOL_gcovr gcovr)
find_program(VORL_TOOL_gcov_${vorl_gcc_major} ${vorl_gcov})
find_program(VORL_TOOL_gcov_tool_${vorl_gcc_major} ${vorl_gcov_tool})
vorl_test_needing(coverage_check NEEDS python3 gcovr ${vorl_gcov} ${vorl_gcov_tool}
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/check.py
    --source ${PROJECT_SOURCE_DIR} --build ${PROJECT_BINARY_DIR} --counters ${vorl_coverage_counters}
    --accepted ${CMAKE_CURRENT_LIST_DIR}/accepted.txt
    --gcovr ${VORL_TOOL_gcovr} --gcov ${VORL_TOOL_gcov_${vorl_gcc_major}} --gcov-tool ${VORL_TOOL_gcov_tool_${vorl_gcc_major}})
