# vorl_debian_architecture(OUT COMPILER): the Debian architecture (arm64,
# armhf...) of the programs that COMPILER makes, from the GNU triplet it
# reports (-dumpmachine); empty for an unknown one, with a line saying so.
function(vorl_debian_architecture out compiler)
  execute_process(COMMAND ${compiler} -dumpmachine
    OUTPUT_VARIABLE triplet OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  find_program(VORL_DPKG_ARCHITECTURE dpkg-architecture)
  vorl_debian_architecture_of(architecture "${triplet}" "${VORL_DPKG_ARCHITECTURE}")
  if(architecture STREQUAL "")
    message(STATUS "No Debian architecture known for the target \"${triplet}\" of ${compiler}")
  endif()
  set(${out} "${architecture}" PARENT_SCOPE)
endfunction()

# vorl_debian_architecture_of(OUT TRIPLET DPKG_ARCHITECTURE): the Debian
# architecture of the GNU triplet TRIPLET: the answer of the program
# DPKG_ARCHITECTURE (dpkg-architecture) where it is found, else the common
# ones known here, else empty.
function(vorl_debian_architecture_of out triplet dpkg_architecture)
  set(architecture "")
  if(triplet STREQUAL "")
  elseif(dpkg_architecture)
    # -f: the triplet decides, not a DEB_HOST_ARCH of the environment.
    execute_process(COMMAND ${dpkg_architecture} -f -t ${triplet} -qDEB_HOST_ARCH
      OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  elseif(triplet STREQUAL "x86_64-linux-gnu")
    set(architecture amd64)
  elseif(triplet MATCHES "^i[3-6]86-linux-gnu$")
    set(architecture i386)
  elseif(triplet STREQUAL "aarch64-linux-gnu")
    set(architecture arm64)
  elseif(triplet MATCHES "^arm.*-linux-gnueabihf$")
    set(architecture armhf)
  elseif(triplet STREQUAL "powerpc64le-linux-gnu")
    set(architecture ppc64el)
  elseif(triplet MATCHES "^(s390x|riscv64)-linux-gnu$")
    set(architecture ${CMAKE_MATCH_1})
  endif()
  set(${out} "${architecture}" PARENT_SCOPE)
endfunction()
