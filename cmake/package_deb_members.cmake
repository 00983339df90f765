# Run by cpack after it has made the packages: CPack writes the members of
# a .deb (an ar archive) with the modes that the umask gave their files.
# Each member's mode becomes 0100644, so that the bytes of the package do
# not depend on the umask. An ar member's header is 60 bytes: name 16,
# date 12, owner 6, group 6, mode 8, size 10, "`\n"; members start at even
# offsets after the 8-byte "!<arch>\n".
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" end)
  set(offset 8)
  while(offset LESS end)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 size)
    string(SUBSTRING "${header}" 58 2 magic)
    string(STRIP "${size}" size)
    if(NOT magic STREQUAL "`\n" OR NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at ${offset}")
    endif()
    math(EXPR mode_offset "${offset} + 40")
    execute_process(
      COMMAND printf "100644  "
      COMMAND dd "of=${package}" bs=1 seek=${mode_offset} conv=notrunc status=none
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${package}: cannot write the mode of the member at ${offset}")
    endif()
    math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()
