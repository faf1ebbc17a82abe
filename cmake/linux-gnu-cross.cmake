# SPDX-License-Identifier: MIT
# Cross build for another Linux CPU with Debian's cross compilers: the
# target is the GNU triple in VELORIM_CROSS_TRIPLE (aarch64-linux-gnu,
# arm-linux-gnueabihf, i686-linux-gnu, s390x-linux-gnu, riscv64-linux-gnu),
# whose compiler is <triple>-g++ and whose libraries Debian's cross packages
# put in /usr/<triple>. Programs built here run on this machine through
# qemu-user: CMake starts them through CMAKE_CROSSCOMPILING_EMULATOR, so test
# discovery and ctest work as in a native build. Libraries and packages are
# looked up only in the target's sysroot, never among the host's.
if(NOT VELORIM_CROSS_TRIPLE)
  message(FATAL_ERROR "cross build: set VELORIM_CROSS_TRIPLE, such as aarch64-linux-gnu")
endif()
# try_compile projects read this file again: they need the triple too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELORIM_CROSS_TRIPLE)

# The CPU as CMake names it, and qemu-user's name for the same CPU.
string(REGEX MATCH "^[^-]+" cpu "${VELORIM_CROSS_TRIPLE}")
set(qemu_cpu ${cpu})
if(cpu MATCHES "^i[3-6]86$")
  set(qemu_cpu i386)
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cpu})

set(CMAKE_C_COMPILER ${VELORIM_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VELORIM_CROSS_TRIPLE}-g++)

set(VELORIM_CROSS_SYSROOT /usr/${VELORIM_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${VELORIM_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-user (Debian qemu-user) or its static build (qemu-user-static). -L
# makes the target's paths start in the sysroot, so the dynamic loader is the
# sysroot's; but a path the sysroot lacks falls through to the host's own, and
# the loader, finding no ld.so.cache in the sysroot, reads the host's. Where
# the host has a library of the same CPU (libc6-i386 puts an i386 libc in
# /lib32 and in that cache), the loader of one glibc build then runs with the
# libc of another, whose private data differ: pthread_create loops forever
# over a list at the wrong offset. LD_LIBRARY_PATH, searched before the
# cache, keeps every library in the sysroot.
find_program(VELORIM_QEMU NAMES qemu-${qemu_cpu} qemu-${qemu_cpu}-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELORIM_QEMU} -L ${VELORIM_CROSS_SYSROOT}
    -E LD_LIBRARY_PATH=${VELORIM_CROSS_SYSROOT}/lib)
# Kept in the cache for scripts that run the program themselves (check-cpus).
set(VELORIM_CROSS_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}" CACHE INTERNAL "How the target's programs run here")
