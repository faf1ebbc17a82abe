// SPDX-License-Identifier: MIT
// The program's session on a terminal: the tty's I/O for the Pacer. It
// holds the Terminal (the tty taken, given back at the end), a KeyReader on
// standard input, and what shows the screen: a Renderer drawing on the tty,
// or plain text when standard output is not a terminal that can be drawn on
// while the keys come from the tty: printed as on a teletype for TERM=dumb,
// whole pages for a pipe. Standard input may be a pipe while the screen is
// drawn on the tty: the keys then follow the plain input rules.
//
// The wait lets the terminal's signals through and hands their events to the
// pacer: a stop gives the terminal back until the program is continued, then
// takes it again; a continue after a stop it did not see takes it again.
// The end of the input, a hang-up and a read error end the keys; a failed
// write leaves the output lost, and nothing more is written.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "console/session.hpp"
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

class TerminalSession final : public Session {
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

    std::optional<KeyStroke> take_key() override { return keys_.take(); }
    bool keys_ended() const override { return keys_.ended(); }
    unsigned wait_and_read() override;

    void follow(const TextScreen& screen) override;
    void draw(const TextScreen& screen) override;
    void forget_shown(unsigned events) override;
    void stop_until_continued(const TextScreen* shown) override;
    void take_again() override;
    void finish(const TextScreen& last, bool drawn) override;
    void abandon(const TextScreen& shown, bool drawn) override;

    bool output_lost() const override { return terminal_.gone(); }
    int write_error() const override { return terminal_.write_error(); }
    void say_error(std::string_view line) override { say_on_standard_error(line, charset_); }

private:
    void send(std::string_view bytes);
    // The renderer draws and the line has not hung up.
    bool placed(bool drawn) const { return renderer_ && drawn && !terminal_.hung_up(); }

    Terminal terminal_;
    KeyReader keys_;
    const Charset* charset_;
    std::optional<Renderer> renderer_;  // drawing on the tty
    std::unique_ptr<Display> plain_;    // or plain text out
};

}  // namespace velorim
