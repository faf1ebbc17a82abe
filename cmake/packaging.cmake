# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place besides bin/velorim (weekday/), and the
# Debian package that `cpack -G DEB` makes of it. The manual page is in
# section 6 (games), so the package is in the section games too; its
# dependencies come from dpkg-shlibdeps (Debian's dpkg-dev) run on the binary.
include(GNUInstallDirs)

configure_file(${PROJECT_SOURCE_DIR}/doc/velorim.6.in ${PROJECT_BINARY_DIR}/doc/velorim.6 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/doc/velorim.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_PACKAGE_NAME velorim)
set(CPACK_PACKAGE_VENDOR "velorim")
set(CPACK_PACKAGE_CONTACT "velorim maintainers <maintainers@users.noreply.c-seed-33912fc4.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find the weekday of a date, in French, on an 80 x 25 text screen")
set(CPACK_PACKAGE_DESCRIPTION
    "velorim asks a year (1880 to 2036), a month and a day and answers with the\n"
    "French name of the weekday, on the 80 x 25 text screen of an old PC drawn on\n"
    "the terminal. Without a terminal it reads its keys from standard input and\n"
    "writes its screens as plain text.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
