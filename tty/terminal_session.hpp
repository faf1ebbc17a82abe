// SPDX-License-Identifier: MIT
// The program's session on a terminal: the one object that is both the
// console's KeySource and its Display, and alone waits, reads, draws and
// handles the terminal's events.
//
// It holds the Terminal (the tty taken, given back at the end), a KeyReader
// on standard input, and what shows the screen: a Renderer drawing on the
// tty, or plain text when standard output is not a terminal that can be
// drawn on while the keys come from the tty: printed as on a teletype for
// TERM=dumb, whole pages for a pipe. Standard
// input may be a pipe while the screen is drawn on the tty: the keys then
// follow the plain input rules.
//
// The wait for a key (next_key) is the only place where anything happens
// outside the console's model: a key decoded and queued is taken at once;
// otherwise everything the console did since the last wait is drawn in one
// write (none when nothing changed), and the session waits on the input with
// the terminal's signals let through. Each event is handled right there: a
// new size is drawn at once; a stop gives the terminal back until the program
// is continued, then takes it again and draws everything; a continue after a
// stop it did not see takes it again and draws everything. The end of the
// input, a hang-up and a read error end the keys.
//
// Before the first clear the console's blank model does not stand for what
// the terminal shows (the screen found at start): drawing it would erase
// that screen, so nothing is drawn until there is something to show.
//
// An output that goes away (a failed write) ends the keys too: next_key
// answers nothing from then on, nothing more is written, and output_lost()
// tells why the keys ended.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "console/console.hpp"
#include "console/teletype_output.hpp"
#include "screen/renderer.hpp"
#include "tty/key_reader.hpp"
#include "tty/terminal.hpp"

namespace velorim {

// What the environment tells of the terminal: TERM, and whether XTERM_VERSION
// (set by xterm itself, not by the many terminals that only claim to be an
// xterm) and TMUX (set by tmux for the programs inside it) are there.
struct TerminalIdentity {
    std::string_view term;
    bool xterm_version = false;
    bool tmux = false;
};

// REP is used only where the terminal is known to have it: a real xterm
// (TERM xterm* with XTERM_VERSION), tmux (TERM tmux*, or screen* with TMUX),
// kitty (xterm-kitty), alacritty and foot. Elsewhere every cell is written.
TerminalCapabilities known_capabilities(const TerminalIdentity& identity);

class TerminalSession : public KeySource, public Display {
public:
    // Takes the tty: setup.raw_input when the keys come from it,
    // setup.drive_screen when the screen is drawn on it.
    // The keys are read and the text written in capabilities.charset. When
    // the screen is not drawn, the text goes out as a teletype prints it if
    // teletype is set (standard output a terminal that can only print), as
    // whole pages if not.
    explicit TerminalSession(TerminalSetup setup, TerminalCapabilities capabilities = {},
                             bool teletype = false);
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    std::optional<KeyStroke> next_key() override;

    // Notes the screen to draw at the next wait for a key.
    void update(const TextScreen& screen) override;
    void before_clear(const TextScreen& screen) override;
    // The last screen, the cursor on the TextScreen cursor, then the terminal
    // given back as it was found.
    void finish(const TextScreen& screen) override;

    // The program is failing: the terminal is given back with its cursor on
    // the screen's cursor, so that what is said next is said there.
    void abandon(const TextScreen& screen);

    // A write failed: the keys ended for want of an output.
    bool output_lost() const { return terminal_.gone(); }
    // The errno of the failed write.
    int write_error() const { return terminal_.write_error(); }

private:
    void note(const TextScreen& screen);
    void draw_pending();
    void handle_events();
    void send(std::string_view bytes);

    Terminal terminal_;
    KeyReader keys_;
    std::optional<Renderer> renderer_;   // drawing on the tty
    std::unique_ptr<Display> plain_;     // or plain text out
    const TextScreen* shown_ = nullptr;  // the screen last noted, for redraws
    bool pending_ = false;               // shown_ changed since it was drawn
    bool drawing_ = false;               // something has been shown: the found screen is given up
};

}  // namespace velorim
