# SPDX-License-Identifier: MIT
# The Windows archive that `cpack --preset win64` makes:
# velorim-<version>-win64.zip holding velorim.exe (win/), a README.txt in
# French and the licence, in one folder of the same name.
# Both texts as Windows' own editors read them best: CR LF line ends and a
# UTF-8 byte order mark (older Notepad shows LF-only text as one line, and
# UTF-8 without the mark as the ANSI code page).

# velorim_windows_text(SOURCE NAME): SOURCE installed as NAME in that form.
function(velorim_windows_text source name)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  string(ASCII 239 187 191 byte_order_mark)
  file(WRITE ${PROJECT_BINARY_DIR}/windows-texts/${name} "${byte_order_mark}${text}")
  install(FILES ${PROJECT_BINARY_DIR}/windows-texts/${name} DESTINATION .)
endfunction()
velorim_windows_text(${PROJECT_SOURCE_DIR}/doc/README-windows.txt README.txt)
velorim_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)

set(CPACK_PACKAGE_NAME velorim)
set(CPACK_PACKAGE_VENDOR "velorim")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find the weekday of a date, in French, on an 80 x 25 text screen")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME velorim-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
