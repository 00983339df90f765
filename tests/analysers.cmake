# The static analysers, as tests: a finding fails the test. A developers'
# and CI's check (the option VORL_ANALYSE, on in the preset dev): what the
# analysers find depends on their versions, and a packager's build has no
# use for it. Each test skips, naming the tool, where the tool is missing,
# but in the project's CI. Mend a finding, or suppress it in place with the
# reason (clang-tidy: "// NOLINT(check): why"; cppcheck: "//
# cppcheck-suppress id ; why"; shellcheck: "# shellcheck disable=SCnnnn #
# why").
option(VORL_ANALYSE "Test the sources with the static analysers" OFF)
if(NOT VORL_ANALYSE)
  return()
endif()

file(GLOB vorl_analysed_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/*.cc ${PROJECT_SOURCE_DIR}/lib/*.cc)

# clang-tidy, with the checks of the committed .clang-tidy (which says why
# each one left out is), one test per source so that they run in parallel.
# Every command that compile_commands.json has for a source is analysed; the
# tests' flags for GCC alone are no finding.
foreach(source IN LISTS vorl_analysed_sources)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
  vorl_test_needing(analyse.clang_tidy.${relative} NEEDS clang-tidy
    COMMAND clang-tidy --quiet -p ${PROJECT_BINARY_DIR} --extra-arg=-Wno-unknown-warning-option
      ${source})
endforeach()

# cppcheck's warnings, performance and portability checks. It exits 1 on a
# finding, and with another status when it cannot run.
vorl_test_needing(analyse.cppcheck NEEDS cppcheck
  COMMAND cppcheck --quiet --std=c++20 --language=c++ --inline-suppr --error-exitcode=1
    --enable=warning,performance,portability
    "--template={file}:{line}:{column}: {severity}: {message} [{id}]"
    -I ${PROJECT_SOURCE_DIR}/lib -I ${PROJECT_SOURCE_DIR}/src -I ${PROJECT_BINARY_DIR}/generated
    ${vorl_analysed_sources})

# GCC's analyser, on the build's own compile commands. The other compilers
# have none.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_test(NAME analyse.gcc_analyzer
    COMMAND ${CMAKE_COMMAND} -DCOMPILE_COMMANDS=${PROJECT_BINARY_DIR}/compile_commands.json
      -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/analysers/gcc_analyzer.cmake)
else()
  add_test(NAME analyse.gcc_analyzer COMMAND ${CMAKE_COMMAND} -E echo
    "skipped: -fanalyzer is GCC's, and this build compiles with ${CMAKE_CXX_COMPILER_ID}")
  set_tests_properties(analyse.gcc_analyzer PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
endif()

# Every shell script: those named .sh or .bash, and those whose first line
# starts sh or bash. A fragment that is only sourced names its shell in a
# "# shellcheck shell=" line. zsh's scripts (the completion and its test)
# are not shellcheck's.
file(GLOB_RECURSE vorl_script_candidates CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/.ci/* ${PROJECT_SOURCE_DIR}/bench/* ${PROJECT_SOURCE_DIR}/completion/*
  ${PROJECT_SOURCE_DIR}/tools/* ${PROJECT_SOURCE_DIR}/tests/* ${PROJECT_SOURCE_DIR}/fuzz/*.sh
  ${PROJECT_SOURCE_DIR}/packaging/*)
set(vorl_shell_scripts "")
set(vorl_python_scripts "")
foreach(file IN LISTS vorl_script_candidates)
  file(STRINGS ${file} first_line LIMIT_COUNT 1 LIMIT_INPUT 128)
  if(file MATCHES "\\.(sh|bash)$" OR first_line MATCHES "^#!.*[/ ](ba)?sh( |$)")
    list(APPEND vorl_shell_scripts ${file})
  elseif(file MATCHES "\\.py$" OR first_line MATCHES "^#!.*python")
    list(APPEND vorl_python_scripts ${file})
  endif()
endforeach()
vorl_test_needing(analyse.shellcheck NEEDS shellcheck
  COMMAND shellcheck --severity=warning --format=gcc ${vorl_shell_scripts})

# pyflakes on the Python (the benchmarks' report).
vorl_test_needing(analyse.pyflakes NEEDS pyflakes3 COMMAND pyflakes3 ${vorl_python_scripts})
