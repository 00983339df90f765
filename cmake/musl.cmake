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

# Debian's musl-dev puts the specs under the target's triplet with musl for
# gnu: /usr/lib/x86_64-linux-musl, /usr/lib/aarch64-linux-musl; they drive
# the compiler of the build, a cross compiler too. They are the machine's own
# files, not the cross root's, where a toolchain file sends the search.
string(REPLACE "-gnu" "-musl" vorl_musl_triplet "${CMAKE_LIBRARY_ARCHITECTURE}")
find_file(VORL_MUSL_SPECS musl-gcc.specs PATHS /usr/lib/${vorl_musl_triplet}
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT VORL_MUSL_SPECS)
  # Natively, musl-tools brings musl-gcc and musl-dev; a cross build needs the
  # target's musl-dev, of the architecture that the toolchain file names or,
  # without one, of the compiler's target.
  set(package musl-tools)
  if(CMAKE_CROSSCOMPILING)
    set(architecture ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
    if(NOT architecture)
      include(${CMAKE_CURRENT_LIST_DIR}/debian_architecture.cmake)
      vorl_debian_architecture(architecture ${CMAKE_C_COMPILER})
    endif()
    set(package "musl-dev of the target's architecture")
    if(architecture)
      set(package musl-dev:${architecture})
    endif()
  endif()
  message(FATAL_ERROR "VORL_MUSL needs musl's gcc specs in /usr/lib/${vorl_musl_triplet} "
                      "(Debian package ${package})")
endif()

add_library(vorl_musl INTERFACE)
target_link_libraries(vorl_musl INTERFACE vorl_cxx20 vorl_hardening)
target_compile_options(vorl_musl INTERFACE -specs=${VORL_MUSL_SPECS})
target_link_options(vorl_musl INTERFACE -specs=${VORL_MUSL_SPECS} -static)
set_property(TARGET vorl_musl PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE OFF)
