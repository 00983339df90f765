# Programs and files that tests need beyond the build, each provided by a
# Debian package that tools/packages.txt names.
#
# vorl_test_needing(NAME NEEDS TOOL... COMMAND ... [WORKING_DIRECTORY DIR]):
# add_test(NAME ... COMMAND ...) when every TOOL is there. A TOOL is a program
# looked for on PATH or an absolute path to a file; a COMMAND that starts
# with a TOOL's name runs the program found. Otherwise NAME is a test that
# skips, and the configure says so in one line naming the tool and its
# package.
#
# vorl_check_tools(NAME TOOL...): for the tools that test programs look for
# themselves (their cases skip where one is absent): a test NAME that skips
# the same way when any TOOL is missing and passes otherwise.
#
# vorl_skipped_test(NAME REASON [MISSING]): the one way to register a test
# that cannot run in this build: it prints REASON and skips (below).
#
# In the project's CI (the variable VORL_CI set and not empty, as .ci/run
# sets it), everything must be installed: a missing tool fails the
# configure, or, when VORL_CI is set only for the tests, the skipping test
# fails instead. The variable CI that CI services set for every job is not
# it: a distribution's build in such a service skips what it lacks.

set(VORL_CI_AT_CONFIGURE OFF)
if(NOT "$ENV{VORL_CI}" STREQUAL "")
  set(VORL_CI_AT_CONFIGURE ON)
endif()

# Each line of the list: purpose package [program or file...].
file(STRINGS ${PROJECT_SOURCE_DIR}/tools/packages.txt vorl_package_lines REGEX "^[a-z]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/packages.txt)

# vorl_package_of(OUT TOOL): the package whose line names TOOL, or its base name.
function(vorl_package_of out tool)
  get_filename_component(base ${tool} NAME)
  foreach(line IN LISTS vorl_package_lines)
    string(REGEX MATCHALL "[^ \t]+" words "${line}")
    list(POP_FRONT words purpose package)
    if(tool IN_LIST words OR base IN_LIST words)
      set(${out} ${package} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "tools/packages.txt names no package that provides ${tool}")
endfunction()

# vorl_first_missing(OUT TOOL...): the first TOOL not on this machine, or "".
function(vorl_first_missing out)
  foreach(tool IN LISTS ARGN)
    if(IS_ABSOLUTE ${tool})
      if(NOT EXISTS ${tool})
        set(${out} ${tool} PARENT_SCOPE)
        return()
      endif()
    else()
      string(MAKE_C_IDENTIFIER "VORL_TOOL_${tool}" variable)
      find_program(${variable} ${tool})
      # A cached path to nothing (the program removed, or set so on the
      # command line) counts as missing.
      if(NOT ${variable} OR NOT EXISTS ${${variable}})
        set(${out} ${tool} PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# vorl_skipped_test(NAME REASON [MISSING]): the test NAME stands in for one
# that cannot run here: it prints REASON and skips. MISSING says that a tool
# is missing: where VORL_CI is set when it runs, it fails instead
# (support/missing_tool.sh, which a test script that finds a tool missing
# runs too).
function(vorl_skipped_test name reason)
  if(ARGN STREQUAL "MISSING")
    add_test(NAME ${name} COMMAND sh ${PROJECT_SOURCE_DIR}/tests/support/missing_tool.sh "${reason}")
  else()
    add_test(NAME ${name} COMMAND sh -c [=[echo "$1"; exit 77]=] skipped "${reason}")
  endif()
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# vorl_missing_tool_test(NAME TOOL): the test that stands in for NAME.
function(vorl_missing_tool_test name tool)
  vorl_package_of(package ${tool})
  set(reason "${name}: ${tool} is missing (Debian package ${package})")
  if(VORL_CI_AT_CONFIGURE)
    message(SEND_ERROR "${reason}; CI must have every tool the tests use")
  else()
    message(STATUS "${reason}; the test skips")
  endif()
  vorl_skipped_test(${name} "${reason}" MISSING)
endfunction()

function(vorl_test_needing name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "WORKING_DIRECTORY" "NEEDS;COMMAND")
  vorl_first_missing(missing ${arg_NEEDS})
  if(missing)
    vorl_missing_tool_test(${name} ${missing})
    return()
  endif()
  list(GET arg_COMMAND 0 program)
  if(program IN_LIST arg_NEEDS AND NOT IS_ABSOLUTE ${program})
    string(MAKE_C_IDENTIFIER "VORL_TOOL_${program}" variable)
    list(TRANSFORM arg_COMMAND REPLACE "^${program}$" "${${variable}}" AT 0)
  endif()
  if(arg_WORKING_DIRECTORY)
    add_test(NAME ${name} COMMAND ${arg_COMMAND} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  else()
    add_test(NAME ${name} COMMAND ${arg_COMMAND})
  endif()
endfunction()

function(vorl_check_tools name)
  vorl_first_missing(missing ${ARGN})
  if(missing)
    vorl_missing_tool_test(${name} ${missing})
  endif()
endfunction()
