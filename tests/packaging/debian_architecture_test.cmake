# The Debian architecture of a target's GNU triplet (cmake/debian_architecture.cmake),
# from the table used without dpkg-architecture and, where DPKG_ARCHITECTURE
# names it, from dpkg-architecture too: the two must agree.
#
# Usage: cmake -DMODULE=debian_architecture.cmake [-DDPKG_ARCHITECTURE=PROGRAM] -P THIS
cmake_minimum_required(VERSION 3.25)
include(${MODULE})
set(rows
  "x86_64-linux-gnu=amd64" "i686-linux-gnu=i386" "i386-linux-gnu=i386"
  "aarch64-linux-gnu=arm64" "arm-linux-gnueabihf=armhf" "powerpc64le-linux-gnu=ppc64el"
  "s390x-linux-gnu=s390x" "riscv64-linux-gnu=riscv64"
  # A triplet without an entry, and the soft-float ABI, which is armel, not armhf.
  "mips-unknown-elf=" "arm-linux-gnueabi=")
set(failed 0)
foreach(row IN LISTS rows)
  string(REGEX MATCH "^([^=]*)=(.*)$" row "${row}")
  set(triplet ${CMAKE_MATCH_1})
  set(expected "${CMAKE_MATCH_2}")
  vorl_debian_architecture_of(found ${triplet} "")
  set(sources "table")
  if(DPKG_ARCHITECTURE AND NOT expected STREQUAL "")
    vorl_debian_architecture_of(from_dpkg ${triplet} ${DPKG_ARCHITECTURE})
    list(APPEND sources dpkg-architecture)
  endif()
  foreach(source IN LISTS sources)
    set(value "${found}")
    if(source STREQUAL "dpkg-architecture")
      set(value "${from_dpkg}")
    endif()
    if("${value}" STREQUAL "${expected}")
      message(STATUS "ok ${triplet}: \"${value}\" (${source})")
    else()
      message(STATUS "FAIL ${triplet}: \"${value}\" from the ${source}, expected \"${expected}\"")
      set(failed 1)
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "a triplet's Debian architecture is wrong")
endif()
