# Locale and message-catalog fixtures, built into the build tree so that
# tests use real locales and catalogs without touching the system.
#
# VORL_TEST_LOCPATH (tests/locpath in the build tree): compiled locales; point LOCPATH
# here, then select one by name:
#   C.UTF-8           UTF-8 with the rules of the C locale
#   en_US.UTF-8       English in UTF-8; the catalogs below are found for it
#   en_US.ISO-8859-1  a single-byte encoding with printable bytes above 0x7F
#   zh_TW.BIG5        a double-byte encoding whose second bytes include the
#                     ASCII bytes [ \ ^ ` |
#   ko_KR.JOHAB       a double-byte encoding whose second bytes include ASCII
#                     punctuation such as ; < = > ?
# VORL_TEST_LOCALEDIR (tests/localedir in the build tree): compiled catalogs, for
# bindtextdomain:
#   en/LC_MESSAGES/galdrun.mo              from locale/en.po
#   en/LC_MESSAGES/vorl-test-marks.mo      from locale/vorl-test-marks.po
#   en/LC_MESSAGES/vorl-test-run-marks.mo  from locale/vorl-test-run-marks.po
#   xx/LC_MESSAGES/galdrun.mo              from locale/xx.po
#
# The target vorl_test_fixtures builds all of them. Every program made with
# vorl_add_test depends on it and gets both directories as compile
# definitions of the same names. Add a locale to vorl_test_locales as
# NAME=SOURCE:CHARMAP and a catalog to vorl_test_catalogs as
# LANGUAGE/DOMAIN=FILE.

find_program(VORL_LOCALEDEF localedef REQUIRED)
find_program(VORL_MSGFMT msgfmt REQUIRED)
# Every test runs in these locales: without their sources there is no test.
vorl_first_missing(missing /usr/share/i18n/locales/zh_TW /usr/share/i18n/charmaps/BIG5.gz)
if(missing)
  vorl_package_of(package ${missing})
  message(FATAL_ERROR "the test locales need ${missing} (Debian package ${package})")
endif()

set(VORL_TEST_LOCPATH ${CMAKE_CURRENT_BINARY_DIR}/locpath)
set(VORL_TEST_LOCALEDIR ${CMAKE_CURRENT_BINARY_DIR}/localedir)

set(vorl_test_locales
  C.UTF-8=C:UTF-8
  en_US.UTF-8=en_US:UTF-8
  en_US.ISO-8859-1=en_US:ISO-8859-1
  zh_TW.BIG5=zh_TW:BIG5
  ko_KR.JOHAB=ko_KR:JOHAB)

# localedef writes the machine's own byte order unless told the target's.
if(CMAKE_CXX_BYTE_ORDER STREQUAL "BIG_ENDIAN")
  set(vorl_localedef_byte_order --big-endian)
else()
  set(vorl_localedef_byte_order --little-endian)
endif()

set(vorl_test_fixture_files)
foreach(entry IN LISTS vorl_test_locales)
  string(REGEX MATCH "^([^=]+)=([^:]+):(.+)$" matched "${entry}")
  set(name ${CMAKE_MATCH_1})
  set(source ${CMAKE_MATCH_2})
  set(charmap ${CMAKE_MATCH_3})
  set(output ${VORL_TEST_LOCPATH}/${name}/LC_CTYPE)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VORL_TEST_LOCPATH}
    COMMAND ${VORL_LOCALEDEF} ${vorl_localedef_byte_order} --no-warnings=ascii -i ${source} -f ${charmap}
      ${VORL_TEST_LOCPATH}/${name}
    COMMENT "Compiling test locale ${name}"
    VERBATIM)
  list(APPEND vorl_test_fixture_files ${output})
endforeach()

set(vorl_test_catalogs
  en/galdrun=locale/en.po
  en/vorl-test-marks=locale/vorl-test-marks.po
  en/vorl-test-run-marks=locale/vorl-test-run-marks.po
  xx/galdrun=locale/xx.po)

foreach(entry IN LISTS vorl_test_catalogs)
  string(REGEX MATCH "^([^/]+)/([^=]+)=(.+)$" matched "${entry}")
  set(language ${CMAKE_MATCH_1})
  set(domain ${CMAKE_MATCH_2})
  set(po ${CMAKE_CURRENT_SOURCE_DIR}/${CMAKE_MATCH_3})
  set(directory ${VORL_TEST_LOCALEDIR}/${language}/LC_MESSAGES)
  add_custom_command(
    OUTPUT ${directory}/${domain}.mo
    COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
    COMMAND ${VORL_MSGFMT} --check -o ${directory}/${domain}.mo ${po}
    DEPENDS ${po}
    COMMENT "Compiling test catalog ${language}/${domain}"
    VERBATIM)
  list(APPEND vorl_test_fixture_files ${directory}/${domain}.mo)
endforeach()

add_custom_target(vorl_test_fixtures ALL DEPENDS ${vorl_test_fixture_files})

add_dependencies(vorl_test_support vorl_test_fixtures)
target_compile_definitions(vorl_test_support PUBLIC
  VORL_TEST_LOCPATH="${VORL_TEST_LOCPATH}"
  VORL_TEST_LOCALEDIR="${VORL_TEST_LOCALEDIR}")
