# The manual pages name the package without its version on their .TH line
# ("Zel galdrun"); the build stamps the project's version there, so that
# the pages and vorl --version always agree and a translation does not go
# out of date with each release.
#
# Included: vorl_stamp_manual(TEXT_VARIABLE VERSION PAGE_NAME) stamps the
# text in place. As a script:
#   cmake -DINPUT=man/vorl.1 -DOUTPUT=... -DVERSION=1.0.0 -P stamp_manual.cmake

function(vorl_stamp_manual text_variable version page_name)
  set(text "${${text_variable}}")
  string(REGEX MATCH "(^|\n)\\.TH [^\n]*" th "${text}")
  if(NOT th MATCHES " \"Zel galdrun\" ")
    message(FATAL_ERROR "${page_name}: its .TH line does not name \"Zel galdrun\": \"${th}\"")
  endif()
  string(REPLACE " \"Zel galdrun\" " " \"Zel galdrun ${version}\" " stamped "${th}")
  string(FIND "${text}" "${th}" start)
  string(LENGTH "${th}" length)
  string(SUBSTRING "${text}" 0 ${start} before)
  math(EXPR end "${start} + ${length}")
  string(SUBSTRING "${text}" ${end} -1 after)
  set(${text_variable} "${before}${stamped}${after}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  file(READ ${INPUT} text)
  vorl_stamp_manual(text ${VERSION} ${INPUT})
  file(WRITE ${OUTPUT} "${text}")
endif()
