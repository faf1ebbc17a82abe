// SPDX-License-Identifier: MIT
// The TextScreen drawn on the real terminal: a Renderer that works out the
// bytes and the Terminal that takes them. The screen is drawn when the program
// is about to wait for a key (flush()), so that everything the console did
// since the last wait goes out in one write (none when nothing changed), and
// keys typed ahead are all taken before anything is drawn. The signals that
// the terminal flags are handled here while the program waits for a key: a new
// size is drawn at once, a stop gives the terminal back until the program is
// continued, and after a continue the whole screen is drawn again.
#pragma once

#include <string_view>

#include "console/console.hpp"
#include "screen/renderer.hpp"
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

class TerminalDisplay : public Display {
public:
    explicit TerminalDisplay(Terminal& terminal, TerminalCapabilities capabilities = {});

    // Notes the screen to draw at the next flush.
    void update(const TextScreen& screen) override;
    // Draws the screen noted by update, if it is not drawn yet.
    void flush();
    // The last screen, the cursor on the TextScreen cursor, then the terminal
    // given back as it was found.
    void finish(const TextScreen& screen) override;

    // The program is failing: the terminal is given back with its cursor on
    // the screen's cursor, so that what is said next is said there.
    void abandon(const TextScreen& screen);

    // Called when a signal interrupts the wait for a key.
    void handle_signals();

private:
    void send(std::string_view bytes);
    void redraw();

    Terminal& terminal_;
    Renderer renderer_;
    const TextScreen* shown_ = nullptr;  // the screen last noted, for redraws
    bool pending_ = false;               // shown_ changed since it was drawn
};

}  // namespace velorim
