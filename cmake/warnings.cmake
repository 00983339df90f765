# Warnings, as INTERFACE libraries that each target links for itself.
#
# vorl_warnings: what every program of the project is compiled with.
# vorl_strict: the command and its library are held as well to standard C++
# and to explicit conversions between signed and unsigned types.
option(VORL_WERROR "Treat compiler warnings as errors" OFF)

add_library(vorl_warnings INTERFACE)
target_compile_options(vorl_warnings INTERFACE -Wall -Wextra $<$<BOOL:${VORL_WERROR}>:-Werror>)

add_library(vorl_strict INTERFACE)
target_link_libraries(vorl_strict INTERFACE vorl_warnings)
target_compile_options(vorl_strict INTERFACE -Wpedantic -Wsign-conversion)
