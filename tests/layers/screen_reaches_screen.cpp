// SPDX-License-Identifier: MIT
// The control for screen_reaches_tty.cpp: the same library reaches its own
// headers.
#include "screen/text_screen.hpp"

int screen_rows() { return velorim::SCREEN_ROWS; }
