# cmake -DCOMPILE_COMMANDS=FILE -DSOURCE_DIR=DIR -P gcc_analyzer.cmake:
# compiles every source of src/ and lib/ again, as the build's
# compile_commands.json says, with GCC's static analyser (-fanalyzer) and
# its warnings as errors, writing no object. Every file is analysed; the
# test fails when any of them has a finding.

cmake_minimum_required(VERSION 3.25)

file(READ ${COMPILE_COMMANDS} entries)
string(JSON count LENGTH "${entries}")
math(EXPR last "${count} - 1")
set(analysed "")
set(failed "")
foreach(i RANGE ${last})
  string(JSON source GET "${entries}" ${i} file)
  string(JSON command GET "${entries}" ${i} command)
  string(JSON directory GET "${entries}" ${i} directory)
  file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
  # Each file once, as its own library compiles it: the same file in a test
  # program (the parser without assertions, the command's twins) adds nothing.
  if(NOT relative MATCHES "^(src|lib)/" OR relative IN_LIST analysed)
    continue()
  endif()
  list(APPEND analysed ${relative})
  separate_arguments(words UNIX_COMMAND "${command}")
  list(FIND words -o at)
  math(EXPR object "${at} + 1")
  list(REMOVE_AT words ${object})
  list(INSERT words ${object} /dev/null)
  execute_process(COMMAND ${words} -fanalyzer -Werror
    WORKING_DIRECTORY ${directory} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(APPEND failed ${relative})
  endif()
endforeach()
list(LENGTH analysed analysed_count)
if(analysed_count EQUAL 0)
  message(FATAL_ERROR "${COMPILE_COMMANDS} compiles nothing of src/ or lib/")
endif()
if(failed)
  message(FATAL_ERROR "-fanalyzer reports on: ${failed}")
endif()
message(STATUS "-fanalyzer: ${analysed_count} files, no finding")
