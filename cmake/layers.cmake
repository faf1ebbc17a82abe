# SPDX-License-Identifier: MIT
# One library per layer, and a build that refuses a wrong include.
#
# Every layer folder is seen by the compiler through a directory of its own in
# the build tree, which holds one link named after the layer. A library's
# include path is its own such directory and those of the layers it links, so
# `#include "tty/terminal.hpp"` compiles only where the tty layer is linked.

# velorim_layer(NAME [SOURCES files...] [LINKS layers...])
function(velorim_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  set(view "${PROJECT_BINARY_DIR}/layers/${name}")
  file(MAKE_DIRECTORY "${view}")
  file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${view}/${name}" SYMBOLIC)
  if(ARG_SOURCES)
    add_library(${name} ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${view}")
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${view}")
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()
