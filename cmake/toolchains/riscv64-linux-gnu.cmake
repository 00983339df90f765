# 64-bit RISC-V with Debian's cross compiler, run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(vorl_triplet riscv64-linux-gnu)
set(vorl_qemu riscv64)
set(vorl_loader /lib/ld-linux-riscv64-lp64d.so.1)
set(vorl_deb_arch riscv64)
set(vorl_rpm_arch riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
