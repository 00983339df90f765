# The message catalog of the version banner tests, compiled into the build
# tree: locale "xx", domain "vorl_banner_test".
find_program(VORL_MSGFMT msgfmt REQUIRED)
set(banner_catalog_dir ${CMAKE_CURRENT_BINARY_DIR}/banner_catalog)
set(banner_catalog_mo ${banner_catalog_dir}/xx/LC_MESSAGES/vorl_banner_test.mo)
configure_file(banner_catalog.po.in ${banner_catalog_dir}/vorl_banner_test.po @ONLY)
add_custom_command(
  OUTPUT ${banner_catalog_mo}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${banner_catalog_dir}/xx/LC_MESSAGES
  COMMAND ${VORL_MSGFMT} -o ${banner_catalog_mo} ${banner_catalog_dir}/vorl_banner_test.po
  DEPENDS ${banner_catalog_dir}/vorl_banner_test.po
  VERBATIM)
add_custom_target(banner_catalog DEPENDS ${banner_catalog_mo})
add_dependencies(version_banner_test banner_catalog)
target_compile_definitions(version_banner_test PRIVATE
  BANNER_CATALOG_DIR="${banner_catalog_dir}")
