# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place besides the program (program/): the
# manual page (section 6, games), the desktop entry that opens the program in
# a terminal, its icon and its AppStream metainfo. The Debian package is built from debian/ by
# dpkg-buildpackage, which compresses the page and installs the copyright and
# changelog itself.
include(GNUInstallDirs)

configure_file(${PROJECT_SOURCE_DIR}/doc/velorim.6.in ${PROJECT_BINARY_DIR}/doc/velorim.6 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/doc/velorim.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The entry names the program by its installed path: /usr/games is on a
# user's PATH only through the login shell's profile.
configure_file(${PROJECT_SOURCE_DIR}/doc/velorim.desktop.in ${PROJECT_BINARY_DIR}/doc/velorim.desktop @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/doc/velorim.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/doc/velorim.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
# What software centres show (AppStream), for the entry above.
install(FILES ${PROJECT_SOURCE_DIR}/doc/org.example.velorim.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
