// SPDX-License-Identifier: MIT
// run_on_console for the Windows console: one ConsoleSession for the keys and
// the screen, whatever standard input and output turn out to be.
#include "console/program.hpp"

#include "win/console_session.hpp"

namespace velorim {

int run_on_console(ProgramBody body, const ConsoleOptions& options) {
    try {
        ConsoleSession session(options);
        return run_in_session(session, body);
    } catch (...) {
        return fault_status();
    }
}

}  // namespace velorim
