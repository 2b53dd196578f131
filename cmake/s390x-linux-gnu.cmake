# Cross-building for 64-bit IBM Z Linux with Debian's cross compilers (g++-s390x-linux-gnu):
#   cmake -S . -B build/s390x --toolchain cmake/s390x-linux-gnu.cmake
# The target is big-endian and its long double is IEEE quadruple precision, so the build shows
# whatever depends on the order of bytes in memory or on the x87 format. The programs and tests
# run on this machine through user-mode emulation (qemu-user-static), which CTest and the
# end-to-end tests put in front of every program.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)

# Headers and libraries come from the target's tree only, never from this machine's.
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L lets the emulator find the target's dynamic loader and libraries, for programs that are
# not linked statically.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x-static -L /usr/s390x-linux-gnu)
