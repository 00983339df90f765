# The message catalog of the tests of the support library and the help text,
# compiled into the build tree: locale "xx", domain "vorl_test_catalog"
# (tests/support/test_catalog.h).
find_program(VORL_MSGFMT msgfmt REQUIRED)
set(test_catalog_dir ${CMAKE_CURRENT_BINARY_DIR}/test_catalog)
set(test_catalog_mo ${test_catalog_dir}/xx/LC_MESSAGES/vorl_test_catalog.mo)
configure_file(test_catalog.po.in ${test_catalog_dir}/vorl_test_catalog.po @ONLY)
add_custom_command(
  OUTPUT ${test_catalog_mo}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${test_catalog_dir}/xx/LC_MESSAGES
  COMMAND ${VORL_MSGFMT} -o ${test_catalog_mo} ${test_catalog_dir}/vorl_test_catalog.po
  DEPENDS ${test_catalog_dir}/vorl_test_catalog.po
  VERBATIM)
add_custom_target(vorl_test_catalog DEPENDS ${test_catalog_mo})
foreach(test_program alloc_or_die_test version_banner_test close_stdout_test usage_test)
  add_dependencies(${test_program} vorl_test_catalog)
  target_compile_definitions(${test_program} PRIVATE
    TEST_CATALOG_DIR="${test_catalog_dir}")
endforeach()
