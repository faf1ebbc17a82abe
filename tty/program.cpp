// SPDX-License-Identifier: MIT
// run_on_console for POSIX. Standard input a terminal: keys are read from it
// in raw mode; otherwise keys come from its bytes as plain text. Standard
// output a terminal (and TERM not "dumb", and no teletype asked): the screen
// is drawn on it; otherwise the screens are written as plain text without
// any control sequence (printed as on a teletype on such a terminal).
//
// Descriptors 0 to 2 found closed are held open on /dev/null before anything
// else opens a file, so that no file the program opens (a locale's, the tty
// again, a signalfd) takes the place of a standard stream. Each is opened the
// other way round, as the C library does for a set-user-ID program: writing
// to a closed output or reading a closed input still fails with EBADF. A
// closed output is then reported as closed; a closed input is the end of the
// keys at once.
#include "console/program.hpp"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "keys/key_decoder.hpp"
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
    TerminalSession session(
        TerminalSetup{INPUT_FD, OUTPUT_FD, around.keyboard, around.screen,
                      wants_keypad_application(term_name()), line_feed_is_keypad_enter(term_name())},
        capabilities_from_environment(), charset, around.teletype);
    return run_in_session(session, body);
}

void hold_closed_standard_descriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lower ones are open: /dev/null comes as fd itself.
        const int held = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY);
        if (held >= 0 && held != fd) ::close(held);
    }
}

}  // namespace

int run_on_console(const ProgramBody& body, const ConsoleOptions& options) {
    hold_closed_standard_descriptors();
    return status_or_fault([&] { return run_session(body, options, locale_charset()); });
}

}  // namespace velorim
