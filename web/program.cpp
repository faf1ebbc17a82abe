// SPDX-License-Identifier: MIT
// The program in the web page: runs on a WebSession, shows the end on the
// page, and starts again on a fresh console when the user asks. It never
// returns: the page is the program's whole life.
#include "console/program.hpp"

#include "web/web_session.hpp"

namespace velorim {

int run_on_console(ProgramBody body, const ConsoleOptions& /*options*/) {
    for (;;) {
        WebSession session;
        const int status = run_in_session(session, body);
        session.wait_for_new_start(status);
    }
}

}  // namespace velorim
