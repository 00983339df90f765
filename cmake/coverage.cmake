# VORL_COVERAGE (preset coverage): every program and library compiled with
# GCC's coverage counters (--coverage), which tests/coverage/check.py reads
# after the suite (gcovr) against the uncovered lines and branches accepted
# in tests/coverage/accepted.txt.
#
# A program writes its counters when it exits. Those that end otherwise (an
# exec, _exit, abort, a failed assertion) would take them along, so the calls
# that do so are wrapped at the link (--wrap) by cmake/coverage_flush.c,
# which writes the counters first: the sources stay as they ship.
option(VORL_COVERAGE "Build with coverage counters (GCC)" OFF)

add_library(vorl_coverage INTERFACE)
if(NOT VORL_COVERAGE)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "VORL_COVERAGE needs GCC, not ${CMAKE_CXX_COMPILER_ID}")
endif()
if(VORL_SANITIZE OR VORL_FUZZ OR VORL_MUSL OR CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "VORL_COVERAGE is a build of its own: no sanitizers, fuzzing, musl or cross build")
endif()

target_compile_options(vorl_coverage INTERFACE --coverage)
target_link_options(vorl_coverage INTERFACE --coverage
  LINKER:--wrap=execvp,--wrap=_exit,--wrap=abort,--wrap=__assert_fail)
add_library(vorl_coverage_flush OBJECT ${CMAKE_CURRENT_LIST_DIR}/coverage_flush.c)
set_target_properties(vorl_coverage_flush PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_sources(vorl_coverage INTERFACE $<TARGET_OBJECTS:vorl_coverage_flush>)
