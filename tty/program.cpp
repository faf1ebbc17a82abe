// SPDX-License-Identifier: MIT
// run_on_console for POSIX: what surrounds the program is looked at once,
// the output chosen from it (choose_output) and one TerminalSession made.
// Standard input a terminal: keys are read from it in raw mode; otherwise
// keys come from its bytes as plain text. Standard output a pipe or a file
// while the keys come from the terminal: the dialogue is shown on the
// controlling terminal as well, when it can be opened.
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
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "keys/key_decoder.hpp"
#include "tty/locale_charset.hpp"
#include "tty/terminal_session.hpp"

namespace velorim {
namespace {

constexpr int INPUT_FD = STDIN_FILENO;
constexpr int OUTPUT_FD = STDOUT_FILENO;

std::string_view term_name() {
    const char* term = std::getenv("TERM");
    return term != nullptr ? term : "";
}

TerminalCapabilities capabilities_from_environment() {
    return known_capabilities(TerminalIdentity{term_name(), std::getenv("XTERM_VERSION") != nullptr,
                                               std::getenv("TMUX") != nullptr});
}

// The controlling terminal opened, when it is the terminal standard input
// reads from (its session is the program's); -1 otherwise (none, as under
// setsid, or another one).
int open_controlling_terminal() {
    if (::tcgetsid(INPUT_FD) != ::getsid(0)) return -1;
    return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// Read and written in charset, the locale's.
int run_session(ProgramBody body, const ConsoleOptions& options, const Charset& charset) {
    Surroundings around;
    around.input_terminal = ::isatty(INPUT_FD) == 1;
    around.output_terminal = ::isatty(OUTPUT_FD) == 1;
    around.term = term_name();
    around.options = options;
    int terminal_fd = -1;
    if (around.input_terminal && !around.output_terminal) terminal_fd = open_controlling_terminal();
    around.controlling_terminal = terminal_fd >= 0;
    const OutputChoice choice = choose_output(around);
    if (!beside_pages(choice) && terminal_fd >= 0) {
        ::close(terminal_fd);
        terminal_fd = -1;
    }
    TerminalSession session(
        SessionSetup{INPUT_FD, OUTPUT_FD, terminal_fd, around.input_terminal, choice,
                     wants_keypad_application(around.term), line_feed_is_keypad_enter(around.term)},
        capabilities_from_environment(), charset);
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

int run_on_console(ProgramBody body, const ConsoleOptions& options) {
    hold_closed_standard_descriptors();
    try {
        return run_session(body, options, locale_charset());
    } catch (...) {
        return fault_status();
    }
}

}  // namespace velorim
