# Writes the translated manual pages: po4a translates man/vorl.1 with each
# po/man/<lang>.po, then every page is tidied, stamped with the version,
# written in ASCII and compressed as Debian wants manual pages.
#
# cmake -DPO4A=... -DGZIP=... -DPERL=... -DVERSION=1.0.0 -DCONFIG=po4a.cfg
#   -DSOURCE_DIR=... -DWORK_DIR=... -DOUTPUT_DIR=... -DLANGUAGES=de;fr
#   -P translate_manual.cmake

include(${CMAKE_CURRENT_LIST_DIR}/stamp_manual.cmake)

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
  vorl_stamp_manual(text ${VERSION} ${page})
  file(WRITE ${OUTPUT_DIR}/${lang}/vorl.1.utf8 "${text}")
  # Every letter beyond ASCII becomes groff's escape for its code point
  # (\[u00E4]), which groff reads without being told the page's encoding
  # and mandoc reads as well.
  execute_process(COMMAND ${PERL} -CSD -pe "s/([^\\x00-\\x7f])/sprintf('\\\\[u%04X]', ord \$1)/ge"
    INPUT_FILE ${OUTPUT_DIR}/${lang}/vorl.1.utf8 OUTPUT_FILE ${OUTPUT_DIR}/${lang}/vorl.1
    RESULT_VARIABLE status)
  file(REMOVE ${OUTPUT_DIR}/${lang}/vorl.1.utf8)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot write the ${lang} manual page in ASCII")
  endif()
  execute_process(COMMAND ${GZIP} -9nf ${OUTPUT_DIR}/${lang}/vorl.1 RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot compress ${OUTPUT_DIR}/${lang}/vorl.1")
  endif()
endforeach()
