// SPDX-License-Identifier: MIT
// The program's wiring to the world outside: which key source and which
// display the console gets, and how the end of the program becomes an exit
// status.
//
// Standard input a terminal: keys are read from it in raw mode; otherwise keys
// come from its bytes as plain text. Standard output a terminal (and TERM not
// "dumb"): the screen is drawn on it; otherwise the screens are written as
// plain text without any control sequence.
#pragma once

#include <functional>

#include "console/console.hpp"

namespace velorim {

// Runs body on the console and returns the exit status: the status of the
// ProgramEnd that ends it (a body that returns ends the program normally);
// EXIT_OUTPUT_LOST when the keys ended because the output went away; or
// EXIT_SOFTWARE_FAULT after any other exception, once the terminal is given
// back and a short message is on standard error.
int run_on_console(const std::function<void(Console&)>& body);

}  // namespace velorim
