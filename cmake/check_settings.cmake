# The build-time texts of the banner and the help are each spelled into a C
# string literal of config.h, and the holder into the notice's format too:
# what would break either is refused at once, in one line. The year is one
# year or an ascending range of them, printed as given.
#
# Included by CMakeLists.txt after the settings; as a script, for the tests:
#   cmake -DVORL_BUG_ADDRESS=... -DVORL_AUTHOR=... -DVORL_COPYRIGHT_HOLDER=...
#     -DVORL_COPYRIGHT_YEAR=... -P check_settings.cmake

string(ASCII 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31
  127 control_characters)
foreach(setting IN ITEMS VORL_BUG_ADDRESS VORL_AUTHOR VORL_COPYRIGHT_HOLDER)
  if("${${setting}}" MATCHES "[\"\\${control_characters}]" OR "${${setting}}" STREQUAL "")
    message(FATAL_ERROR "${setting}: empty, or a quote, backslash or control character")
  endif()
endforeach()
if(VORL_COPYRIGHT_HOLDER MATCHES "%")
  message(FATAL_ERROR "VORL_COPYRIGHT_HOLDER: no '%' allowed, in \"${VORL_COPYRIGHT_HOLDER}\"")
endif()
set(year_ok OFF)
if(VORL_COPYRIGHT_YEAR MATCHES "^([0-9][0-9][0-9][0-9])(-([0-9][0-9][0-9][0-9]))?$")
  if(NOT CMAKE_MATCH_3 OR CMAKE_MATCH_1 LESS CMAKE_MATCH_3)
    set(year_ok ON)
  endif()
endif()
if(NOT year_ok)
  message(FATAL_ERROR "VORL_COPYRIGHT_YEAR \"${VORL_COPYRIGHT_YEAR}\": not a year (2026) nor a range (2025-2026)")
endif()
