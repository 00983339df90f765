# Run by cpack on its staging tree before each package is made, so that
# what is packaged depends neither on the umask of the build nor on when its
# files were made or checked out: directories and executables become 0755,
# every other file 0644, and every time stamp is SOURCE_DATE_EPOCH (see
# package_config.cmake.in).
execute_process(COMMAND chmod -R u=rwX,go=rX "${CPACK_TEMPORARY_DIRECTORY}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot set the modes under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot set the time stamps under ${CPACK_TEMPORARY_DIRECTORY}")
  endif()
endif()
