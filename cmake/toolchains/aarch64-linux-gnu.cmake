# 64-bit Arm (arm64) with Debian's cross compiler, run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(vorl_triplet aarch64-linux-gnu)
set(vorl_qemu aarch64)
set(vorl_loader /lib/ld-linux-aarch64.so.1)
set(vorl_deb_arch arm64)
set(vorl_rpm_arch aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
