# SPDX-License-Identifier: MIT
# The Windows archive that `cpack --preset win64` makes:
# velorim-<version>-win64.zip holding velorim.exe (win/), a README.txt in
# French and the licence, in one folder of the same name.
install(FILES ${PROJECT_SOURCE_DIR}/doc/README-windows.txt DESTINATION . RENAME README.txt)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_PACKAGE_NAME velorim)
set(CPACK_PACKAGE_VENDOR "velorim")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find the weekday of a date, in French, on an 80 x 25 text screen")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME velorim-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
