// SPDX-License-Identifier: MIT
// The program's wiring to the world outside. Each platform's library defines
// run_on_console: it makes its Session (tty/: a terminal or pipes; win/: the
// Windows console; web/: the page, where it starts the program again after
// each end and never returns) and hands it to run_in_session, which is the
// same for all of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/output_choice.hpp"
#include "console/session.hpp"
#include "console/session_driver.hpp"

namespace velorim {

// What the program does on the console; called straight, the keys' reads
// below it.
using ProgramBody = void (*)(Console&);

// Runs body on the platform's console, as the options ask, and returns the
// exit status.
int run_on_console(ProgramBody body, const ConsoleOptions& options = {});

// The exit status of a run in session that body ended with status (see
// run_in_session): the output's loss said through the session.
int status_at_end(Session& session, int status);
// Called in the handler of a failure out of body: the screen given back, the
// failure said, EXIT_SOFTWARE_FAULT.
int failure_status(SessionDriver& driver, const Console& console, Session& session);

// Runs body (a ProgramBody, or whatever is called on a Console&) on a console
// in session, paced by a SessionDriver, and returns the exit status: the
// status of the ProgramEnd that ends it (a body that returns ends the program
// normally); EXIT_OUTPUT_LOST, with output_lost_line said through the
// session, when its output went away; EXIT_SOFTWARE_FAULT after any other
// exception, once the session has given the screen back and a short message
// is on standard error. Whatever the end, the session has given the screen
// back when this returns.
template <typename Body>
int run_in_session(Session& session, Body&& body) {
    SessionDriver driver(session);
    Console console(driver, driver);
    try {
        body(console);
        console.end_program();
    } catch (const ProgramEnd& end) {
        return status_at_end(session, end.status);
    } catch (...) {
        return failure_status(driver, console, session);
    }
}

// Called in the handler of an exception out of making or running a session
// (a session that could not be made): says it on standard error and gives
// EXIT_SOFTWARE_FAULT.
int fault_status();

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
