# Run by cpack on its staging tree before each package is made, so that
# what is packaged depends neither on the umask of the build nor on when its
# files were made or checked out: directories and executables become 0755,
# every other file 0644, and every time stamp is SOURCE_DATE_EPOCH (see
# package_config.cmake.in). The .deb's tree loses the files that Debian's
# own take the place of, and the RPM owns only its own directories (both
# listed in packaging.cmake).
if(CPACK_GENERATOR STREQUAL "DEB")
  set(prefix "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
  foreach(file IN LISTS CPACK_VORL_DEBIAN_REPLACED_FILES)
    if(NOT EXISTS "${prefix}/${file}")
      message(FATAL_ERROR "the install holds no ${file}, which Debian's files replace")
    endif()
    file(REMOVE "${prefix}/${file}")
    # The directories that held nothing else go too.
    set(directory "${file}")
    while(directory MATCHES "/")
      get_filename_component(directory "${directory}" DIRECTORY)
      file(GLOB left "${prefix}/${directory}/*")
      if(left)
        break()
      endif()
      file(REMOVE_RECURSE "${prefix}/${directory}")
    endwhile()
  endforeach()
endif()

if(CPACK_GENERATOR STREQUAL "RPM")
  set(own)
  foreach(directory IN LISTS CPACK_VORL_RPM_OWN_DIRECTORIES)
    list(APPEND own "${CPACK_PACKAGING_INSTALL_PREFIX}/${directory}")
  endforeach()
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
    "${CPACK_TEMPORARY_DIRECTORY}/*")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}/${entry}" AND NOT "/${entry}" IN_LIST own)
      list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION "/${entry}")
    endif()
  endforeach()
endif()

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
