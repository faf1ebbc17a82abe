// SPDX-License-Identifier: MIT
// The program's wiring to the world outside: which key source and which
// display the console gets, and how the end of the program becomes an exit
// status. Each platform's library defines run_on_console: tty/ (a terminal or
// pipes), win/ (the Windows console), web/ (the page, where it starts the
// program again after each end and never returns).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "console/console.hpp"

namespace velorim {

// Runs body on the console and returns the exit status: the status of the
// ProgramEnd that ends it (a body that returns ends the program normally);
// EXIT_OUTPUT_LOST when the keys ended because the output went away; or
// EXIT_SOFTWARE_FAULT after any other exception, once the terminal is given
// back and a short message is on standard error.
int run_on_console(const std::function<void(Console&)>& body);

enum class StandardStream : std::uint8_t { output, error };

// The program's own words (the usage, the version, an error line), UTF-8
// text, written whole to standard output or standard error so that its
// reader sees them right: as the bytes themselves into a pipe or a file, and
// on a Windows console as the console's own text (win/). False when they
// could not all be written.
bool say(StandardStream stream, std::string_view utf8);

}  // namespace velorim
