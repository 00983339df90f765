# Writes the manual pages: man/vorl.1, and its translation into each of
# LANGUAGES made by po4a with po/man/<lang>.po. Every page is stamped with
# the version, a translated one is tidied and written in ASCII, and each is
# compressed without a time stamp in the header, as Debian wants manual
# pages.
#
# cmake -DGZIP=... -DVERSION=1.0.0 -DSOURCE_DIR=... -DOUTPUT_DIR=...
#   [-DLANGUAGES=de;fr -DPO4A=... -DPERL=... -DCONFIG=po4a.cfg -DWORK_DIR=...]
#   -P make_manual.cmake

# The pages name the package without its version on their .TH line ("Zel
# galdrun"); the build stamps the project's version there, so that the
# pages and vorl --version always agree and a translation does not go out of
# date with each release.
function(stamp_manual text_variable page_name)
  set(text "${${text_variable}}")
  string(REGEX MATCH "(^|\n)\\.TH [^\n]*" th "${text}")
  if(NOT th MATCHES " \"Zel galdrun\" ")
    message(FATAL_ERROR "${page_name}: its .TH line does not name \"Zel galdrun\": \"${th}\"")
  endif()
  string(REPLACE " \"Zel galdrun\" " " \"Zel galdrun ${VERSION}\" " stamped "${th}")
  string(FIND "${text}" "${th}" start)
  string(LENGTH "${th}" length)
  string(SUBSTRING "${text}" 0 ${start} before)
  math(EXPR end "${start} + ${length}")
  string(SUBSTRING "${text}" ${end} -1 after)
  set(${text_variable} "${before}${stamped}${after}" PARENT_SCOPE)
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}")
  endif()
endfunction()

file(READ ${SOURCE_DIR}/man/vorl.1 text)
stamp_manual(text ${SOURCE_DIR}/man/vorl.1)
file(WRITE ${OUTPUT_DIR}/vorl.1 "${text}")
run(${GZIP} -9nf ${OUTPUT_DIR}/vorl.1)
if(NOT LANGUAGES)
  return()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# --no-update: the build reads po/man and never writes to the source tree.
execute_process(COMMAND ${PO4A} --no-update --srcdir ${SOURCE_DIR} --destdir ${WORK_DIR} ${CONFIG}
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "po4a failed:\n${output}")
endif()
foreach(lang IN LISTS LANGUAGES)
  set(page ${WORK_DIR}/man/${lang}/vorl.1)
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "po4a wrote no ${lang} manual page:\n${output}")
  endif()
  file(READ ${page} text)
  # po4a writes every hyphen as a minus sign, the date's in .TH too, which
  # then no longer reads as a date; and it leaves a blank after .TP.
  string(REGEX REPLACE [[(\.TH [^ ]+ [^ ]+ [0-9]+)\\-([0-9]+)\\-([0-9]+)]] [[\1-\2-\3]]
    text "${text}")
  string(REGEX REPLACE "[ \t]+\n" "\n" text "${text}")
  stamp_manual(text ${page})
  file(WRITE ${OUTPUT_DIR}/${lang}/vorl.1.utf8 "${text}")
  # Every letter beyond ASCII becomes groff's escape for its code point
  # (\[u00E4]), which groff reads without being told the page's encoding
  # and mandoc reads as well.
  run(${PERL} -CSD -pe "s/([^\\x00-\\x7f])/sprintf('\\\\[u%04X]', ord \$1)/ge"
    INPUT_FILE ${OUTPUT_DIR}/${lang}/vorl.1.utf8 OUTPUT_FILE ${OUTPUT_DIR}/${lang}/vorl.1)
  file(REMOVE ${OUTPUT_DIR}/${lang}/vorl.1.utf8)
  run(${GZIP} -9nf ${OUTPUT_DIR}/${lang}/vorl.1)
endforeach()
