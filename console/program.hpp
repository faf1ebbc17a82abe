// SPDX-License-Identifier: MIT
// The program's wiring to the world outside. Each platform's library defines
// run_on_console: it makes its Session (tty/: a terminal or pipes; win/: the
// Windows console; web/: the page, where it starts the program again after
// each end and never returns) and hands it to run_in_session, which is the
// same for all of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/output_choice.hpp"
#include "console/session.hpp"

namespace velorim {

using ProgramBody = std::function<void(Console&)>;

// Runs body on the platform's console, as the options ask, and returns the
// exit status.
int run_on_console(const ProgramBody& body, const ConsoleOptions& options = {});

// Runs body on a console in session, paced by a Pacer, and returns the exit
// status: the status of the ProgramEnd that ends it (a body that returns
// ends the program normally); EXIT_OUTPUT_LOST, with output_lost_line said
// through the session, when its output went away; EXIT_SOFTWARE_FAULT after
// any other exception, once the session has given the screen back and a
// short message is on standard error. Whatever the end, the session has
// given the screen back when this returns.
int run_in_session(Session& session, const ProgramBody& body);

// The status that run returns; an exception out of it (a session that could
// not be made) is said on standard error and gives EXIT_SOFTWARE_FAULT.
int status_or_fault(const std::function<int()>& run);

// The one line that says standard output could not be written, and why
// (error: the errno of the failed write), in UTF-8.
std::string output_lost_line(int error);

enum class StandardStream : std::uint8_t { output, error };

// The program's own words (the usage, the version, an error line), UTF-8
// text, written whole to standard output or standard error so that its
// reader sees them right: as the bytes themselves into a pipe or a file, and
// on a Windows console as the console's own text (win/). False when they
// could not all be written.
bool say(StandardStream stream, std::string_view utf8);

}  // namespace velorim
