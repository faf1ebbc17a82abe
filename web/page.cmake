# SPDX-License-Identifier: MIT
# Writes the page's shell file when the program is built: page.html.in with
# the style, the script and the first screen (#screen's opening tag and its
# 25 rows) put in.
#   cmake -DSOURCE=web/ -DFIRST_SCREEN=first_screen.html -DOUTPUT=page.html -P page.cmake
file(READ ${SOURCE}/page.css PAGE_STYLE)
file(READ ${SOURCE}/page.js PAGE_SCRIPT)
file(READ ${FIRST_SCREEN} FIRST_SCREEN_HTML)
configure_file(${SOURCE}/page.html.in ${OUTPUT} @ONLY)
