# Linux programs for 64-bit ARM (ARMv8) from Debian's clang with the arm64-cross libraries
# (libstdc++-12-dev-arm64-cross, libgcc-12-dev-arm64-cross, libc6-dev-arm64-cross) and lld. Clang
# rather than the gcc cross compiler: on Debian 12 g++-aarch64-linux-gnu cannot be installed beside
# g++-multilib, which the 32-bit x86 build needs. Linked static, so that the program runs on any
# aarch64 Linux, and under qemu-aarch64 without a sysroot: the tests run it there.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -fuse-ld=lld")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
