# Message catalogs of the domain "galdrun". Every po/<lang>.po named in
# po/LINGUAS is checked and compiled at build time into
# VORL_BUILD_LOCALEDIR/<lang>/LC_MESSAGES/galdrun.mo, and installed under the
# prefix in GNUInstallDirs' LOCALEDIR, which is where the binary looks for
# them (VORL_LOCALEDIR) unless told otherwise. The template and the catalogs
# in po/ are brought up to date from the sources by the targets update-pot
# and update-po, which are not part of the normal build.

find_program(VORL_MSGFMT msgfmt REQUIRED)
find_program(VORL_XGETTEXT xgettext)
find_program(VORL_MSGMERGE msgmerge)

# vorl_compile_catalogs(FILES DIRECTORY LANGUAGE/DOMAIN=PO...): checks and
# compiles each catalog PO (relative to the calling directory's sources, or
# absolute) into DIRECTORY/LANGUAGE/LC_MESSAGES/DOMAIN.mo, for
# bindtextdomain. Appends the files it makes to the list FILES. The one rule
# that compiles catalogs: the shipped ones, the tests' and the fuzzers'.
function(vorl_compile_catalogs files directory)
  set(made ${${files}})
  foreach(entry IN LISTS ARGN)
    if(NOT entry MATCHES "^([^/]+)/([^=]+)=(.+)$")
      message(FATAL_ERROR "a catalog is LANGUAGE/DOMAIN=PO, not \"${entry}\"")
    endif()
    get_filename_component(po ${CMAKE_MATCH_3} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set(messages ${directory}/${CMAKE_MATCH_1}/LC_MESSAGES)
    set(output ${messages}/${CMAKE_MATCH_2}.mo)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${messages}
      COMMAND ${VORL_MSGFMT} --check -o ${output} ${po}
      DEPENDS ${po}
      COMMENT "Compiling catalog ${CMAKE_MATCH_1}/${CMAKE_MATCH_2}"
      VERBATIM)
    list(APPEND made ${output})
  endforeach()
  set(${files} ${made} PARENT_SCOPE)
endfunction()

set(VORL_PO_DIR ${PROJECT_SOURCE_DIR}/po)

file(READ ${VORL_PO_DIR}/LINGUAS linguas)
string(REGEX REPLACE "#[^\n]*" "" linguas "${linguas}")
string(REGEX MATCHALL "[^ \t\n]+" VORL_LINGUAS "${linguas}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VORL_PO_DIR}/LINGUAS)

# The languages by name, as each catalog's Language-Team header gives it, in
# the order of po/LINGUAS: VORL_LANGUAGE_NAMES, and VORL_LANGUAGE_LIST, the
# same as English prose ("German, French and Spanish").
set(VORL_LANGUAGE_NAMES)
foreach(lang IN LISTS VORL_LINGUAS)
  set(po ${VORL_PO_DIR}/${lang}.po)
  file(STRINGS ${po} team REGEX "^\"Language-Team: [^<]*[^ <] <" LIMIT_COUNT 1 ENCODING UTF-8)
  if(NOT team)
    message(FATAL_ERROR "po/${lang}.po: the Language-Team header does not name the language")
  endif()
  string(REGEX REPLACE "^\"Language-Team: ([^<]*[^ <]) <.*" "\\1" name "${team}")
  list(APPEND VORL_LANGUAGE_NAMES "${name}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${po})
endforeach()
set(VORL_LANGUAGE_LIST ${VORL_LANGUAGE_NAMES})
list(POP_BACK VORL_LANGUAGE_LIST last_language)
list(JOIN VORL_LANGUAGE_LIST ", " VORL_LANGUAGE_LIST)
if(VORL_LANGUAGE_LIST)
  string(APPEND VORL_LANGUAGE_LIST " and ")
endif()
string(APPEND VORL_LANGUAGE_LIST "${last_language}")

set(catalogs)
foreach(lang IN LISTS VORL_LINGUAS)
  vorl_compile_catalogs(catalogs ${VORL_BUILD_LOCALEDIR} ${lang}/${VORL_TEXT_DOMAIN}=${VORL_PO_DIR}/${lang}.po)
  # Relative, as every destination: cmake --install --prefix moves them too.
  install(FILES ${VORL_BUILD_LOCALEDIR}/${lang}/LC_MESSAGES/${VORL_TEXT_DOMAIN}.mo
    DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES)
endforeach()
add_custom_target(vorl_catalogs ALL DEPENDS ${catalogs})

# The template is extracted from every source of the command and the
# library, plus the keys that the sources look up through named constants
# (po/quotation_marks.pot), which xgettext cannot follow.
file(GLOB VORL_TRANSLATED_SOURCES RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/*.cc ${PROJECT_SOURCE_DIR}/src/*.h
  ${PROJECT_SOURCE_DIR}/lib/*.cc ${PROJECT_SOURCE_DIR}/lib/*.h)
list(SORT VORL_TRANSLATED_SOURCES)
set(VORL_XGETTEXT_COMMAND
  ${VORL_XGETTEXT} --from-code=UTF-8 --keyword=translate --add-comments=TRANSLATORS:
  "--package-name=${VORL_PACKAGE_NAME}" --package-version=${PROJECT_VERSION}
  --msgid-bugs-address=${VORL_BUG_ADDRESS} --copyright-holder=${VORL_COPYRIGHT_HOLDER}
  ${VORL_TRANSLATED_SOURCES} po/quotation_marks.pot)

if(VORL_XGETTEXT AND VORL_MSGMERGE)
  add_custom_target(update-pot
    COMMAND ${VORL_XGETTEXT_COMMAND} --output=po/${VORL_TEXT_DOMAIN}.pot
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Extracting po/${VORL_TEXT_DOMAIN}.pot from the sources"
    VERBATIM)
  set(merges)
  foreach(lang IN LISTS VORL_LINGUAS)
    list(APPEND merges COMMAND ${VORL_MSGMERGE} --quiet --update --backup=off
      po/${lang}.po po/${VORL_TEXT_DOMAIN}.pot)
  endforeach()
  add_custom_target(update-po ${merges}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Merging po/${VORL_TEXT_DOMAIN}.pot into the catalogs"
    VERBATIM)
  add_dependencies(update-po update-pot)
endif()
