// SPDX-License-Identifier: MIT
#include "console/program.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "console/program_end.hpp"
#include "tty/plain_session.hpp"
#include "tty/terminal_session.hpp"

namespace velorim {
namespace {

constexpr int INPUT_FD = STDIN_FILENO;
constexpr int OUTPUT_FD = STDOUT_FILENO;

struct Surroundings {
    bool keyboard = false;  // standard input is a terminal
    bool screen = false;    // standard output is a terminal that can be drawn on
};

Surroundings look_around() {
    const char* term = std::getenv("TERM");
    const bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    return Surroundings{::isatty(INPUT_FD) == 1, ::isatty(OUTPUT_FD) == 1 && !dumb};
}

TerminalCapabilities capabilities_from_environment() {
    const char* term = std::getenv("TERM");
    return known_capabilities(TerminalIdentity{term != nullptr ? term : "",
                                               std::getenv("XTERM_VERSION") != nullptr,
                                               std::getenv("TMUX") != nullptr});
}

void give_up(TerminalSession& session, const TextScreen& screen) { session.abandon(screen); }
void give_up(PlainSession&, const TextScreen&) {}

// Runs the body on a console made of the session; the status of the end, or
// EXIT_OUTPUT_LOST when the keys ended because the output went away.
template <class Session>
int run_in(Session& session, const std::function<void(Console&)>& body) {
    Console console(session, session);
    int status = 0;
    try {
        body(console);
        console.end_program();
    } catch (const ProgramEnd& end) {
        status = end.status;
    } catch (...) {
        give_up(session, console.screen());
        throw;
    }
    return session.output_lost() ? EXIT_OUTPUT_LOST : status;
}

int run_session(const std::function<void(Console&)>& body) {
    const Surroundings around = look_around();
    if (!around.keyboard && !around.screen) {
        PlainSession session(INPUT_FD, OUTPUT_FD);
        return run_in(session, body);
    }
    TerminalSession session(TerminalSetup{INPUT_FD, OUTPUT_FD, around.keyboard, around.screen},
                            capabilities_from_environment());
    return run_in(session, body);
}

}  // namespace

int run_on_console(const std::function<void(Console&)>& body) {
    // The session is gone, and the terminal given back, before anything is
    // said on standard error.
    return status_or_fault([&body] { return run_session(body); });
}

}  // namespace velorim
