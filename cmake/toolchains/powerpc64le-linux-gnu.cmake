# 64-bit little-endian POWER (ppc64el) with Debian's cross compiler, run under
# qemu-user.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(vorl_triplet powerpc64le-linux-gnu)
set(vorl_qemu ppc64le)
set(vorl_loader /lib64/ld64.so.2)
set(vorl_deb_arch ppc64el)
set(vorl_rpm_arch ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
