# The build-time texts of the banner and the help are each spelled into a C
# string literal of config.h, and the holder into the notice's format too:
# what would break either, far from the setting, is refused at once, in one
# line. Anything else is printed as given (the year too: 2026, 2025-2026).
#
# Included by CMakeLists.txt after the settings; as a script, for the tests:
#   cmake -DVORL_BUG_ADDRESS=... -DVORL_AUTHOR=... -DVORL_COPYRIGHT_HOLDER=...
#     -DVORL_COPYRIGHT_YEAR=... -P check_settings.cmake

string(ASCII 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31
  127 control_characters)
foreach(setting IN ITEMS VORL_BUG_ADDRESS VORL_AUTHOR VORL_COPYRIGHT_HOLDER VORL_COPYRIGHT_YEAR)
  if("${${setting}}" MATCHES "[\"\\${control_characters}]" OR "${${setting}}" STREQUAL "")
    message(FATAL_ERROR "${setting}: empty, or a quote, backslash or control character")
  endif()
endforeach()
if(VORL_COPYRIGHT_HOLDER MATCHES "%")
  message(FATAL_ERROR "VORL_COPYRIGHT_HOLDER: no '%' allowed, in \"${VORL_COPYRIGHT_HOLDER}\"")
endif()
