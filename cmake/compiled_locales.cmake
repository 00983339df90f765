# Locales compiled into the build tree, so that tests and fuzz targets use
# real ones without touching the system (their catalogs are compiled by
# vorl_compile_catalogs, in i18n.cmake).

find_program(VORL_LOCALEDEF localedef REQUIRED)

# vorl_compile_locales(FILES DIRECTORY NAME=SOURCE:CHARMAP...): compiles each
# locale NAME from the locale source SOURCE and the character map CHARMAP
# into DIRECTORY/NAME, for LOCPATH=DIRECTORY. Appends the files it makes to
# the list FILES. localedef writes the machine's own byte order unless told
# the target's, so a cross build's locales are the target's.
function(vorl_compile_locales files directory)
  if(CMAKE_CXX_BYTE_ORDER STREQUAL "BIG_ENDIAN")
    set(byte_order --big-endian)
  else()
    set(byte_order --little-endian)
  endif()
  set(made ${${files}})
  foreach(entry IN LISTS ARGN)
    if(NOT entry MATCHES "^([^=]+)=([^:]+):(.+)$")
      message(FATAL_ERROR "a locale is NAME=SOURCE:CHARMAP, not \"${entry}\"")
    endif()
    set(output ${directory}/${CMAKE_MATCH_1}/LC_CTYPE)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
      COMMAND ${VORL_LOCALEDEF} ${byte_order} --no-warnings=ascii -i ${CMAKE_MATCH_2}
        -f ${CMAKE_MATCH_3} ${directory}/${CMAKE_MATCH_1}
      COMMENT "Compiling locale ${CMAKE_MATCH_1}"
      VERBATIM)
    list(APPEND made ${output})
  endforeach()
  set(${files} ${made} PARENT_SCOPE)
endfunction()
