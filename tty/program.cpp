// SPDX-License-Identifier: MIT
#include "console/program.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "console/plain_output.hpp"
#include "console/program_end.hpp"
#include "keys/key_decoder.hpp"
#include "tty/terminal.hpp"
#include "tty/terminal_display.hpp"
#include "tty/terminal_keys.hpp"

namespace velorim {
namespace {

constexpr int INPUT_FD = STDIN_FILENO;
constexpr int OUTPUT_FD = STDOUT_FILENO;
constexpr std::uint8_t DEFAULT_ERASE = 127;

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

// Plain output with no terminal to take: a failed write ends the program.
void write_plain(Terminal* terminal, std::string_view bytes) {
    const bool written = terminal != nullptr ? terminal->write_all(bytes) : write_all_to(OUTPUT_FD, bytes);
    if (!written) throw ProgramEnd{EXIT_OUTPUT_LOST};
}

// Raw input with plain output: a stop gives the modes back until continued.
void handle_mode_signals(Terminal& terminal) {
    const unsigned events = terminal.take_events();
    if ((events & EVENT_STOP) != 0) {
        terminal.stop_until_continued();
    } else if ((events & EVENT_CONTINUED) != 0) {
        terminal.take_again();
    }
}

int run_session(const std::function<void(Console&)>& body) {
    const Surroundings around = look_around();
    std::optional<Terminal> terminal;
    if (around.keyboard || around.screen)
        terminal.emplace(TerminalSetup{INPUT_FD, OUTPUT_FD, around.keyboard, around.screen});

    std::unique_ptr<Display> display;
    TerminalDisplay* drawn = nullptr;
    if (around.screen) {
        auto terminal_display = std::make_unique<TerminalDisplay>(*terminal, capabilities_from_environment());
        drawn = terminal_display.get();
        display = std::move(terminal_display);
    } else {
        Terminal* const tty = terminal ? &*terminal : nullptr;
        display = std::make_unique<PlainDisplay>([tty](std::string_view bytes) { write_plain(tty, bytes); });
    }

    const KeyDecoderOptions options{around.keyboard ? terminal->erase_char() : DEFAULT_ERASE,
                                    !around.keyboard};
    KeyWaitHooks hooks;
    if (terminal) {
        hooks.wait_mask = terminal->wait_mask();
        if (drawn != nullptr) hooks.before_wait = [drawn] { drawn->flush(); };
        hooks.on_interrupt = [drawn, tty = &*terminal] {
            if (drawn != nullptr) {
                drawn->handle_signals();
            } else {
                handle_mode_signals(*tty);
            }
        };
    }
    FdKeySource keys(INPUT_FD, options, hooks);

    Console console(keys, *display);
    return run_to_end(console, body, [&] {
        if (drawn != nullptr) drawn->abandon(console.screen());
    });
}

}  // namespace

int run_on_console(const std::function<void(Console&)>& body) {
    // The session's objects are gone, and the terminal given back, before
    // anything is said on standard error.
    return status_or_fault([&body] { return run_session(body); });
}

}  // namespace velorim
