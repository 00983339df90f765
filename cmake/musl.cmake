# VORL_MUSL: vorl alone is a static program of musl's C library, compiled
# by this machine's GCC against musl's headers (its gcc specs) from the same
# sources as the support and command libraries, built once more for musl.
# The tests stay this machine's, so they link the libraries as usual.
#
# vorl_musl, the INTERFACE library that the musl builds link instead of
# vorl_defaults: the hardening without PIE, musl's specs, a static link.
if(VORL_SANITIZE OR VORL_FUZZ)
  message(FATAL_ERROR "VORL_MUSL builds a static vorl, which the sanitizers cannot instrument")
endif()

# Debian's musl-tools puts the specs under the machine's own triplet with
# musl for gnu: /usr/lib/x86_64-linux-musl, /usr/lib/aarch64-linux-musl.
string(REPLACE "-gnu" "-musl" vorl_musl_triplet "${CMAKE_LIBRARY_ARCHITECTURE}")
find_file(VORL_MUSL_SPECS musl-gcc.specs PATHS /usr/lib/${vorl_musl_triplet} NO_DEFAULT_PATH)
if(NOT VORL_MUSL_SPECS)
  message(FATAL_ERROR "VORL_MUSL needs musl's gcc specs in /usr/lib/${vorl_musl_triplet} "
                      "(Debian package musl-tools)")
endif()

add_library(vorl_musl INTERFACE)
target_link_libraries(vorl_musl INTERFACE vorl_hardening)
target_compile_options(vorl_musl INTERFACE -specs=${VORL_MUSL_SPECS})
target_link_options(vorl_musl INTERFACE -specs=${VORL_MUSL_SPECS} -static)
set_property(TARGET vorl_musl PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE OFF)
