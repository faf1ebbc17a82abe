# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place besides the program (weekday/), and the
# Debian package that `cpack -G DEB` makes of it. The manual page is in
# section 6 (games), so the package is in the section games too and the
# program goes to /usr/games (the package preset sets CMAKE_INSTALL_BINDIR);
# its dependencies come from dpkg-shlibdeps (Debian's dpkg-dev) run on the
# binary.
#
# VELORIM_DEBIAN (the package preset) installs as Debian policy asks: the
# manual page compressed with gzip -9n, a machine-readable copyright file and
# the Debian changelog under share/doc/velorim. The build flags of
# dpkg-buildflags are taken in the top CMakeLists.txt, before any target.
include(GNUInstallDirs)

configure_file(${PROJECT_SOURCE_DIR}/doc/velorim.6.in ${PROJECT_BINARY_DIR}/doc/velorim.6 @ONLY)

# The version of the Debian package: the project's, revision 1.
set(VELORIM_DEBIAN_VERSION ${PROJECT_VERSION}-1)
set(VELORIM_MAINTAINER "velorim maintainers <maintainers@users.noreply.c-seed-33912fc4.example>")

if(VELORIM_DEBIAN)
  set(doc ${PROJECT_BINARY_DIR}/doc)
  # The copyright file in the format of copyright-format 1.0, the licence
  # text taken from LICENSE (its first lines are the title and the notice).
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" licence "${licence}")
  string(REGEX REPLACE "\n+$" "" licence "${licence}")
  string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
  string(REGEX REPLACE "\n" "\n " licence "${licence}")
  file(WRITE ${doc}/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: velorim\n"
       "Upstream-Contact: ${VELORIM_MAINTAINER}\n"
       "\n"
       "Files: *\n"
       "Copyright: 2026 the velorim authors\n"
       "License: MIT\n"
       "\n"
       "License: MIT\n"
       " ${licence}\n")
  # One entry per released version, newest first.
  file(WRITE ${doc}/changelog.Debian
       "velorim (${VELORIM_DEBIAN_VERSION}) unstable; urgency=medium\n"
       "\n"
       "  * First release: the weekday finder, its manual page, --help and\n"
       "    --version.\n"
       "\n"
       " -- ${VELORIM_MAINTAINER}  Wed, 23 Dec 2026 12:00:00 +0000\n")
  find_program(GZIP gzip REQUIRED)
  foreach(file velorim.6 changelog.Debian)
    add_custom_command(OUTPUT ${doc}/${file}.gz
                       COMMAND ${GZIP} -9n -c ${doc}/${file} > ${doc}/${file}.gz
                       DEPENDS ${doc}/${file} VERBATIM)
  endforeach()
  add_custom_target(velorim_debian_docs ALL DEPENDS ${doc}/velorim.6.gz ${doc}/changelog.Debian.gz)
  install(FILES ${doc}/velorim.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${doc}/copyright ${doc}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The package is not uploaded to Debian: its first changelog entry has no
  # request-for-packaging bug to close.
  file(WRITE ${doc}/lintian-overrides "velorim: initial-upload-closes-no-bugs\n")
  install(FILES ${doc}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME velorim)
else()
  install(FILES ${PROJECT_BINARY_DIR}/doc/velorim.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

set(CPACK_PACKAGE_NAME velorim)
set(CPACK_PACKAGE_VENDOR "velorim")
set(CPACK_PACKAGE_CONTACT "${VELORIM_MAINTAINER}")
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
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
