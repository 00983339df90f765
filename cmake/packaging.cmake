# What an install holds beside the binary and the catalogs (the manual page,
# the shell completions, the licence) and the Debian package made of it.

# Debian wants manual pages compressed, without a time stamp in the header.
find_program(VORL_GZIP gzip REQUIRED)
set(VORL_MANUAL_DIR ${PROJECT_BINARY_DIR}/man)
add_custom_command(OUTPUT ${VORL_MANUAL_DIR}/vorl.1.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/man/vorl.1 ${VORL_MANUAL_DIR}/vorl.1
  COMMAND ${VORL_GZIP} -9nf ${VORL_MANUAL_DIR}/vorl.1
  DEPENDS ${PROJECT_SOURCE_DIR}/man/vorl.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(vorl_manual ALL DEPENDS ${VORL_MANUAL_DIR}/vorl.1.gz)
install(FILES ${VORL_MANUAL_DIR}/vorl.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Each shell looks in its own place, relative to the prefix.
install(FILES completion/vorl.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vorl)
install(FILES completion/_vorl DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES completion/vorl.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# cpack -G DEB in the build tree makes vorl_<version>-1_<arch>.deb.
set(VORL_MAINTAINER "${VORL_AUTHOR} <${VORL_BUG_ADDRESS}>"
  CACHE STRING "Maintainer named by the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorl)
set(CPACK_PACKAGE_VENDOR "Zel galdrun")
set(CPACK_PACKAGE_CONTACT ${VORL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The languages are those of the catalogs (cmake/i18n.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/wrap_text.cmake)
vorl_wrap_text(CPACK_PACKAGE_DESCRIPTION 72
  "vorl runs a command with its scheduling priority, its vorlness, changed"
  "by an adjustment, or, given no command, prints the current vorlness."
  "It comes with its manual page, completions for bash, zsh and fish, and"
  "messages in ${VORL_LANGUAGE_LIST}.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VORL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
