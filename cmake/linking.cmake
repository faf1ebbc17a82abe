# SPDX-License-Identifier: MIT
# How the POSIX program is linked: VELORIM_LINK.
#
#   static-pie  everything linked in, the program still position-independent:
#               no dynamic loader and no relocation of shared libraries at
#               start. Never -static instead: that links crtbeginT, which
#               registers the unwind tables, so the first throw sorts every
#               frame descriptor. glibc's iconv still loads the 8-bit sets'
#               modules (gconv) at run time, and setlocale the locale files.
#               Its relative relocations are packed (DT_RELR) where the linker
#               and glibc (2.36 on) have them: the start applies them faster.
#   dynamic     libstdc++, libgcc and libc shared, as a distribution links.
#
# Left empty it is static-pie where the toolchain can link it (glibc; not
# macOS), and dynamic elsewhere and with the sanitizers.
set(VELORIM_LINK "" CACHE STRING "How the program is linked: static-pie or dynamic (empty: static-pie where it links)")
set_property(CACHE VELORIM_LINK PROPERTY STRINGS "" static-pie dynamic)

include(CheckLinkerFlag)

include(CheckCXXSourceCompiles)

# Whether the linker packs relative relocations and the C library applies
# them: RESULT set to true or false.
function(velorim_packed_relocations result)
  check_linker_flag(CXX -Wl,-z,pack-relative-relocs VELORIM_LINKER_PACKS_RELOCATIONS)
  check_cxx_source_compiles([=[
    #include <features.h>
    #if !defined(__GLIBC__) || !__GLIBC_PREREQ(2, 36)
    #error no DT_RELR
    #endif
    int main() { return 0; }]=] VELORIM_LIBC_APPLIES_PACKED_RELOCATIONS)
  if(VELORIM_LINKER_PACKS_RELOCATIONS AND VELORIM_LIBC_APPLIES_PACKED_RELOCATIONS)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# velorim_link_program(TARGET): links TARGET as VELORIM_LINK says.
function(velorim_link_program target)
  set(link "${VELORIM_LINK}")
  if(link STREQUAL "")
    check_linker_flag(CXX -static-pie VELORIM_CAN_LINK_STATIC_PIE)
    if(VELORIM_CAN_LINK_STATIC_PIE AND NOT VELORIM_SANITIZE)
      set(link static-pie)
    else()
      set(link dynamic)
    endif()
  endif()
  if(link STREQUAL "static-pie")
    if(VELORIM_SANITIZE)
      message(FATAL_ERROR "VELORIM_LINK=static-pie: the sanitizers' runtimes need the dynamic loader")
    endif()
    target_link_options(${target} PRIVATE -static-pie)
    velorim_packed_relocations(packed)
    if(packed)
      target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
    endif()
  elseif(NOT link STREQUAL "dynamic")
    message(FATAL_ERROR "VELORIM_LINK is static-pie or dynamic, not '${link}'")
  endif()
  message(STATUS "velorim: ${target} linked ${link}")
endfunction()
