// SPDX-License-Identifier: MIT
// run_on_console for POSIX. Standard input a terminal: keys are read from it
// in raw mode; otherwise keys come from its bytes as plain text. Standard
// output a terminal (and TERM not "dumb", and no teletype asked): the screen
// is drawn on it; otherwise the screens are written as plain text without
// any control sequence (printed as on a teletype on such a terminal).
#include "console/program.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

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
    bool teletype = false;  // standard output is a terminal that is only printed on
};

std::string_view term_name() {
    const char* term = std::getenv("TERM");
    return term != nullptr ? term : "";
}

Surroundings look_around(const ConsoleOptions& options) {
    const bool dumb = term_name() == "dumb" || options.teletype;
    const bool output_tty = ::isatty(OUTPUT_FD) == 1;
    return Surroundings{::isatty(INPUT_FD) == 1, output_tty && !dumb, output_tty && dumb};
}

TerminalCapabilities capabilities_from_environment() {
    return known_capabilities(TerminalIdentity{term_name(), std::getenv("XTERM_VERSION") != nullptr,
                                               std::getenv("TMUX") != nullptr});
}

// Read and written in charset, the locale's.
int run_session(const ProgramBody& body, const ConsoleOptions& options, const Charset& charset) {
    const Surroundings around = look_around(options);
    if (!around.keyboard && !around.screen) {
        PlainSession session(INPUT_FD, OUTPUT_FD, charset, around.teletype);
        return run_in_session(session, body);
    }
    TerminalSession session(TerminalSetup{INPUT_FD, OUTPUT_FD, around.keyboard, around.screen,
                                          wants_keypad_application(term_name())},
                            capabilities_from_environment(), charset, around.teletype);
    return run_in_session(session, body);
}

}  // namespace

int run_on_console(const ProgramBody& body, const ConsoleOptions& options) {
    return status_or_fault([&] { return run_session(body, options, locale_charset()); });
}

}  // namespace velorim
