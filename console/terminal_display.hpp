// The TextScreen drawn on the real terminal: a Renderer that works out the
// bytes and the Terminal that takes them. Every console operation ends in one
// write (none when nothing changed). The signals that the terminal flags are
// handled here while the program waits for a key: a new size is drawn at once,
// a stop gives the terminal back until the program is continued, and after a
// continue the whole screen is drawn again.
#pragma once

#include <string_view>

#include "console/console.hpp"
#include "console/renderer.hpp"
#include "console/terminal.hpp"

namespace velorim {

class TerminalDisplay : public Display {
public:
    explicit TerminalDisplay(Terminal& terminal, TerminalCapabilities capabilities = {});

    void update(const TextScreen& screen) override;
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
    const TextScreen* shown_ = nullptr;  // the screen last drawn, for redraws
};

}  // namespace velorim
