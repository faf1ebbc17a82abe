// SPDX-License-Identifier: MIT
// run_on_console for the Windows console: one ConsoleSession for the keys and
// the screen, whatever standard input and output turn out to be.
#include "console/program.hpp"

#include <cstdio>
#include <exception>

#include "win/console_session.hpp"

namespace velorim {
namespace {

int run_session(const std::function<void(Console&)>& body) {
    win::ConsoleSession session;
    Console console(session, session);
    try {
        body(console);
        console.end_program();
    } catch (const ProgramEnd& end) {
        return end.status;
    } catch (...) {
        session.abandon(console.screen());
        throw;
    }
}

}  // namespace

int run_on_console(const std::function<void(Console&)>& body) {
    // The session is gone, and the console given back, before anything is
    // said on standard error.
    try {
        return run_session(body);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velorim: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "velorim: unexpected failure\n");
    }
    return EXIT_SOFTWARE_FAULT;
}

}  // namespace velorim
