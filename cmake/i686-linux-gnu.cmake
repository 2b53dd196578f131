# Cross-building for 32-bit x86 Linux with Debian's cross compilers (g++-i686-linux-gnu):
#   cmake -S . -B build/i386 --toolchain cmake/i686-linux-gnu.cmake
# gcc computes double in the x87 unit there, at its 80-bit precision, unless told otherwise,
# and this file tells it nothing: that is the target the build is for. An x86-64 machine runs
# the programs and tests itself, with no emulator; linked statically (SMALLTOOLS_STATIC), they
# need none of the target's libraries installed either.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

# Headers and libraries come from the target's tree only, never from this machine's.
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
