// SPDX-License-Identifier: MIT
// run_on_console for POSIX. Standard input a terminal: keys are read from it
// in raw mode; otherwise keys come from its bytes as plain text. Standard
// output a terminal (and TERM not "dumb"): the screen is drawn on it;
// otherwise the screens are written as plain text without any control
// sequence (printed as on a teletype on a TERM=dumb terminal).
#include "console/program.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "console/program_end.hpp"
#include "tty/locale_charset.hpp"
#include "tty/plain_session.hpp"
#include "tty/terminal_session.hpp"

namespace velorim {
namespace {

constexpr int INPUT_FD = STDIN_FILENO;
constexpr int OUTPUT_FD = STDOUT_FILENO;

struct Surroundings {
    bool keyboard = false;  // standard input is a terminal
    bool screen = false;    // standard output is a terminal that can be drawn on
    bool teletype = false;  // standard output is a terminal that can only print (TERM=dumb)
};

std::string_view term_name() {
    const char* term = std::getenv("TERM");
    return term != nullptr ? term : "";
}

Surroundings look_around() {
    const bool dumb = term_name() == "dumb";
    const bool output_tty = ::isatty(OUTPUT_FD) == 1;
    return Surroundings{::isatty(INPUT_FD) == 1, output_tty && !dumb, output_tty && dumb};
}

TerminalCapabilities capabilities_from_environment(const Charset* charset) {
    TerminalCapabilities capabilities = known_capabilities(TerminalIdentity{
        term_name(), std::getenv("XTERM_VERSION") != nullptr, std::getenv("TMUX") != nullptr});
    capabilities.charset = charset;
    return capabilities;
}

void give_up(TerminalSession& session, const TextScreen& screen) { session.abandon(screen); }
void give_up(PlainSession&, const TextScreen&) {}

// How a session ended: the exit status, and the errno of the write that
// failed when the output went away.
struct SessionEnd {
    int status = 0;
    int write_error = 0;
};

// Runs the body on a console made of the session; the status of the end, or
// EXIT_OUTPUT_LOST when the keys ended because the output went away.
template <class Session>
SessionEnd run_in(Session& session, const std::function<void(Console&)>& body) {
    Console console(session, session);
    const int status = run_to_end(console, body, [&] { give_up(session, console.screen()); });
    if (session.output_lost()) return SessionEnd{EXIT_OUTPUT_LOST, session.write_error()};
    return SessionEnd{status};
}

// Read and written in charset, the locale's 8-bit set, if it has one.
SessionEnd run_session(const std::function<void(Console&)>& body, const Charset* charset) {
    const Surroundings around = look_around();
    if (!around.keyboard && !around.screen) {
        PlainSession session(INPUT_FD, OUTPUT_FD, charset, around.teletype);
        return run_in(session, body);
    }
    TerminalSession session(TerminalSetup{INPUT_FD, OUTPUT_FD, around.keyboard, around.screen,
                                          wants_keypad_application(term_name())},
                            capabilities_from_environment(charset), around.teletype);
    return run_in(session, body);
}

}  // namespace

int run_on_console(const std::function<void(Console&)>& body) {
    // The session is gone, and the terminal given back, before anything is
    // said on standard error.
    return status_or_fault([&body] {
        const std::optional<Charset> eight_bit = locale_charset();
        const Charset* const charset = eight_bit ? &*eight_bit : nullptr;
        const SessionEnd end = run_session(body, charset);
        if (end.status == EXIT_OUTPUT_LOST) say_output_lost(end.write_error, charset);
        return end.status;
    });
}

}  // namespace velorim
