# 32-bit Arm with hardware floating point (armhf: unsigned char, 32-bit long
# and time_t) with Debian's cross compiler, run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(vorl_triplet arm-linux-gnueabihf)
set(vorl_qemu arm)
set(vorl_loader /lib/ld-linux-armhf.so.3)
set(vorl_deb_arch armhf)
set(vorl_rpm_arch armv7hl)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
