# The English manual page, man/vorl.1, stamped with the project's version
# (stamp_manual.cmake) and compressed without a time stamp in the header, as
# Debian wants manual pages, into <build>/man/vorl.1.gz.
find_program(VORL_GZIP gzip REQUIRED)
set(VORL_MANUAL_DIR ${PROJECT_BINARY_DIR}/man)
add_custom_command(OUTPUT ${VORL_MANUAL_DIR}/vorl.1.gz
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/man/vorl.1
    -DOUTPUT=${VORL_MANUAL_DIR}/vorl.1 -DVERSION=${PROJECT_VERSION}
    -P ${PROJECT_SOURCE_DIR}/cmake/stamp_manual.cmake
  COMMAND ${VORL_GZIP} -9nf ${VORL_MANUAL_DIR}/vorl.1
  DEPENDS ${PROJECT_SOURCE_DIR}/man/vorl.1 ${PROJECT_SOURCE_DIR}/cmake/stamp_manual.cmake
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(vorl_manual ALL DEPENDS ${VORL_MANUAL_DIR}/vorl.1.gz)
install(FILES ${VORL_MANUAL_DIR}/vorl.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
