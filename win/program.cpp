// SPDX-License-Identifier: MIT
// run_on_console for the Windows console: one ConsoleSession for the keys and
// the screen, whatever standard input and output turn out to be.
#include "console/program.hpp"

#include "console/program_end.hpp"
#include "win/console_session.hpp"

namespace velorim {

int run_on_console(const std::function<void(Console&)>& body) {
    // The session is gone, and the console given back, before anything is
    // said on standard error.
    return status_or_fault([&body] {
        ConsoleSession session;
        Console console(session, session);
        return run_to_end(console, body, [&] { session.abandon(console.screen()); });
    });
}

}  // namespace velorim
