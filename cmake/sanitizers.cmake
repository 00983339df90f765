# Instrumented configurations, chosen by the presets "sanitize" and "fuzz",
# as the INTERFACE library vorl_sanitizers, which vorl_defaults links.
#
# VORL_SANITIZE: every program (the command, the library, the tests) built
# with AddressSanitizer, its leak checker and UndefinedBehaviorSanitizer. Any
# report ends the program with a status no test expects (see
# tests/support/sanitizer_defaults.c), so it fails the test that caused it.
#
# VORL_FUZZ: the library built with coverage for libFuzzer plus the same
# sanitizers, and the fuzz targets of fuzz/ instead of the test suite.
option(VORL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VORL_FUZZ "Build the libFuzzer targets (clang only)" OFF)

add_library(vorl_sanitizers INTERFACE)
if(NOT VORL_SANITIZE AND NOT VORL_FUZZ)
  return()
endif()

set(VORL_SANITIZER_FLAGS
  -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
target_compile_options(vorl_sanitizers INTERFACE ${VORL_SANITIZER_FLAGS})
target_link_options(vorl_sanitizers INTERFACE ${VORL_SANITIZER_FLAGS})
# Compiled-in sanitizer settings, so that they hold in programs that tests
# run with an environment of their own: compiled once, linked into each
# target.
add_library(vorl_sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/tests/support/sanitizer_defaults.c)
target_compile_options(vorl_sanitizer_defaults PRIVATE ${VORL_SANITIZER_FLAGS})
target_sources(vorl_sanitizers INTERFACE $<TARGET_OBJECTS:vorl_sanitizer_defaults>)

if(VORL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VORL_FUZZ needs clang: libFuzzer is part of its runtime")
  endif()
  target_compile_options(vorl_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
  target_compile_options(vorl_sanitizer_defaults PRIVATE -fsanitize=fuzzer-no-link)
endif()
