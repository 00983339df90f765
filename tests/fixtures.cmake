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
#   yy/LC_MESSAGES/galdrun.mo              from locale/yy.po
# TEST_CATALOG_DIR (tests/test_catalog in the build tree): the catalog of the
# tests of the support library and the help text, locale "xx", domain
# "vorl_test_catalog" (support/test_catalog.h), from test_catalog.po.in.
#
# The target vorl_test_fixtures builds all of them. Every program made with
# vorl_add_test depends on it and gets the three directories as compile
# definitions of the same names. Add a locale to vorl_test_locales as
# NAME=SOURCE:CHARMAP and a catalog to vorl_test_catalogs as
# LANGUAGE/DOMAIN=FILE.

include(${PROJECT_SOURCE_DIR}/cmake/compiled_locales.cmake)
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

set(vorl_test_catalogs
  en/galdrun=locale/en.po
  en/vorl-test-marks=locale/vorl-test-marks.po
  en/vorl-test-run-marks=locale/vorl-test-run-marks.po
  xx/galdrun=locale/xx.po
  yy/galdrun=locale/yy.po)

set(vorl_test_fixture_files)
vorl_compile_locales(vorl_test_fixture_files ${VORL_TEST_LOCPATH} ${vorl_test_locales})
vorl_compile_catalogs(vorl_test_fixture_files ${VORL_TEST_LOCALEDIR} ${vorl_test_catalogs})
set(test_catalog_dir ${CMAKE_CURRENT_BINARY_DIR}/test_catalog)
configure_file(test_catalog.po.in ${test_catalog_dir}/vorl_test_catalog.po @ONLY)
vorl_compile_catalogs(vorl_test_fixture_files ${test_catalog_dir}
  xx/vorl_test_catalog=${test_catalog_dir}/vorl_test_catalog.po)

add_custom_target(vorl_test_fixtures ALL DEPENDS ${vorl_test_fixture_files})

add_dependencies(vorl_test_support vorl_test_fixtures)
target_compile_definitions(vorl_test_support PUBLIC
  VORL_TEST_LOCPATH="${VORL_TEST_LOCPATH}"
  VORL_TEST_LOCALEDIR="${VORL_TEST_LOCALEDIR}"
  TEST_CATALOG_DIR="${test_catalog_dir}")
