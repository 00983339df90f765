# The manual pages: man/vorl.1 and its translations, each written by
# make_manual.cmake into <build>/man[/<lang>]/vorl.1.gz and installed under
# share/man[/<lang>]/man1. po/man/po4a.cfg names the languages and maps
# man/vorl.1 to one po4a translation po/man/<lang>.po each. A paragraph whose
# translation is missing or fuzzy stays English in the page; the test
# manual_translations fails on it. The target update-man-po, not part of the
# normal build, brings po/man up to date with the English page and so marks
# what changed.
#
# -DVORL_TRANSLATED_MANUALS=OFF builds and installs the English page alone,
# and needs neither po4a nor perl. VORL_MANUAL_LINGUAS is the list of the
# languages built, and VORL_MANUAL_LANGUAGES_FILE a file in the build tree
# whose "[po4a_langs]" line names them, for the tests of what is installed.

option(VORL_TRANSLATED_MANUALS "Build and install the German and French manual pages (needs po4a)"
  ON)
find_program(VORL_GZIP gzip REQUIRED)
set(VORL_MANUAL_DIR ${PROJECT_BINARY_DIR}/man)
set(VORL_PO4A_CONFIG ${PROJECT_SOURCE_DIR}/po/man/po4a.cfg)
set(VORL_MANUAL_LANGUAGES_FILE ${VORL_MANUAL_DIR}/languages)
set(VORL_MANUAL_LINGUAS)
if(VORL_TRANSLATED_MANUALS)
  find_program(VORL_PO4A po4a)
  # po4a is written in Perl, which also turns the pages' letters into
  # groff's escapes.
  find_program(VORL_PERL perl)
  if(NOT VORL_PO4A OR NOT VORL_PERL)
    message(FATAL_ERROR "No po4a (Debian: po4a): -DVORL_TRANSLATED_MANUALS=OFF builds English only")
  endif()
  file(STRINGS ${VORL_PO4A_CONFIG} langs_line REGEX "^\\[po4a_langs\\]")
  string(REGEX REPLACE "^\\[po4a_langs\\]" "" langs_line "${langs_line}")
  separate_arguments(VORL_MANUAL_LINGUAS UNIX_COMMAND "${langs_line}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VORL_PO4A_CONFIG})
endif()
list(JOIN VORL_MANUAL_LINGUAS " " langs_line)
file(CONFIGURE OUTPUT ${VORL_MANUAL_LANGUAGES_FILE} CONTENT "[po4a_langs] ${langs_line}\n")

set(pages ${VORL_MANUAL_DIR}/vorl.1.gz)
set(sources ${PROJECT_SOURCE_DIR}/man/vorl.1)
install(FILES ${VORL_MANUAL_DIR}/vorl.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
foreach(lang IN LISTS VORL_MANUAL_LINGUAS)
  list(APPEND pages ${VORL_MANUAL_DIR}/${lang}/vorl.1.gz)
  list(APPEND sources ${PROJECT_SOURCE_DIR}/po/man/${lang}.po)
  install(FILES ${VORL_MANUAL_DIR}/${lang}/vorl.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${lang}/man1)
endforeach()
if(VORL_TRANSLATED_MANUALS)
  list(APPEND sources ${VORL_PO4A_CONFIG})
endif()
add_custom_command(OUTPUT ${pages}
  COMMAND ${CMAKE_COMMAND} -DGZIP=${VORL_GZIP} -DPO4A=${VORL_PO4A} -DPERL=${VORL_PERL}
    -DVERSION=${PROJECT_VERSION} -DCONFIG=${VORL_PO4A_CONFIG} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DWORK_DIR=${PROJECT_BINARY_DIR}/po4a -DOUTPUT_DIR=${VORL_MANUAL_DIR}
    "-DLANGUAGES=${VORL_MANUAL_LINGUAS}" -P ${PROJECT_SOURCE_DIR}/cmake/make_manual.cmake
  DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/make_manual.cmake
  COMMENT "Writing the manual pages"
  VERBATIM)
add_custom_target(vorl_manual ALL DEPENDS ${pages})

if(VORL_TRANSLATED_MANUALS)
  add_custom_target(update-man-po
    COMMAND ${VORL_PO4A} --no-translations "--package-name=${VORL_PACKAGE_NAME}"
      --package-version=${PROJECT_VERSION} --copyright-holder=${VORL_COPYRIGHT_HOLDER}
      --msgid-bugs-address=${VORL_BUG_ADDRESS} po/man/po4a.cfg
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Merging man/vorl.1 into the translations of po/man"
    VERBATIM)
endif()
