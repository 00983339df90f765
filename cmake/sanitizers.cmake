# Instrumented configurations, chosen by the presets "sanitize" and "fuzz".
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

set(VORL_SANITIZER_FLAGS
  -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

if(VORL_SANITIZE OR VORL_FUZZ)
  add_compile_options(${VORL_SANITIZER_FLAGS})
  add_link_options(${VORL_SANITIZER_FLAGS})
  # The command is linked with the C driver, which leaves out the C++ parts
  # of clang's sanitizer runtimes that its C++ objects call, and the C++
  # runtime those parts need. (GCC's runtimes bring theirs along.) An
  # instrumented command is linked as C++; the target is defined further down.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    cmake_language(DEFER CALL set_target_properties vorl PROPERTIES LINKER_LANGUAGE CXX)
  endif()
  # Compiled-in sanitizer settings, so that they hold in programs that tests
  # run with an environment of their own.
  add_library(vorl_sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/tests/support/sanitizer_defaults.c)
  link_libraries(vorl_sanitizer_defaults)
endif()

if(VORL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VORL_FUZZ needs clang: libFuzzer is part of its runtime")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
