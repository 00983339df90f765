# Included by the toolchain files of Debian's cross compilers whose programs
# run under qemu-user. Each sets before it:
#
#   vorl_triplet     the GNU triplet, the compilers' prefix and the cross root
#                    /usr/TRIPLET (aarch64-linux-gnu)
#   vorl_qemu        qemu-user's name for the processor (aarch64)
#   vorl_loader      the dynamic loader's path on the target (/lib/ld-linux-aarch64.so.1)
#   vorl_deb_arch, vorl_rpm_arch   the packages' architectures (arm64, aarch64)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${vorl_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${vorl_triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${vorl_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${vorl_deb_arch})
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${vorl_rpm_arch})

# The programs run under qemu-user, their loader and libraries taken from
# the cross root (-L). Where the target's C library is installed beside this
# machine's own (multiarch: its loader at the target's path), a program's
# loader finds that library first, in /lib/TRIPLET, and only that library's
# own loader matches it (the cross root's is another build: the tests hang
# or crash with it), so there qemu runs the programs with the target's paths
# as they are; the test programs then need the target's libstdc++ there too.
if(EXISTS ${vorl_loader})
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-${vorl_qemu})
  if(NOT EXISTS /usr/lib/${vorl_triplet}/libstdc++.so.6)
    message(WARNING "The ${vorl_deb_arch} C library is installed beside this machine's, "
                    "so the test programs run with it and need libstdc++6:${vorl_deb_arch} too "
                    "(Debian package libstdc++6:${vorl_deb_arch})")
  endif()
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-${vorl_qemu} -L /usr/${vorl_triplet})
endif()
