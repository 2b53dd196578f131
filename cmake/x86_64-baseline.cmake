# Building for x86-64 Linux with this machine's own compilers, but running every program and
# test through user-mode emulation of the baseline x86-64 processor, qemu64 (qemu-user-static),
# which has none of AVX, AVX2 or AVX-512: every entry of a program's table that needs them must
# then step aside for the next, and the emulated twins still run those entries' code.
#   cmake -S . -B build/baseline --toolchain cmake/x86_64-baseline.cmake
# Naming the system makes this a cross build to CMake, which then puts the emulator in front of
# every test program, and the end-to-end tests in front of every program they start.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-x86_64-static -cpu qemu64)
