# 64-bit big-endian IBM Z with Debian's cross compiler, run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(vorl_triplet s390x-linux-gnu)
set(vorl_qemu s390x)
set(vorl_loader /lib/ld64.so.1)
set(vorl_deb_arch s390x)
set(vorl_rpm_arch s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
