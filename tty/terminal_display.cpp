// SPDX-License-Identifier: MIT
#include "tty/terminal_display.hpp"

#include <string>

namespace velorim {
namespace {

TerminalSize renderer_size(WindowSize size) { return TerminalSize{size.rows, size.columns}; }

// Before the first clear, a blank model with a hidden cursor does not stand
// for what the terminal shows (the screen found at start): drawing it would
// erase that screen, so nothing is drawn until there is something to show.
bool untouched_start(const TextScreen& screen) {
    if (screen.clear_count() != 0 || screen.cursor_visible()) return false;
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (const ScreenCell& cell : screen.row(row))
            if (cell != ScreenCell{}) return false;
    return true;
}

}  // namespace

TerminalCapabilities known_capabilities(const TerminalIdentity& identity) {
    const std::string_view term = identity.term;
    const auto starts = [term](std::string_view prefix) { return term.substr(0, prefix.size()) == prefix; };
    const bool repeat = (starts("xterm") && identity.xterm_version) || starts("tmux") ||
                        (starts("screen") && identity.tmux) || starts("xterm-kitty") || starts("alacritty") ||
                        starts("foot");
    // SU: every terminal that takes an xterm, tmux, kitty, alacritty, foot or
    // VTE name has it; the Linux console and screen do not all have it.
    const bool scroll_up = starts("xterm") || starts("tmux") || (starts("screen") && identity.tmux) ||
                           starts("alacritty") || starts("foot") || starts("vte");
    return TerminalCapabilities{repeat, scroll_up};
}

TerminalDisplay::TerminalDisplay(Terminal& terminal, TerminalCapabilities capabilities)
    : terminal_(terminal), renderer_(renderer_size(terminal.size()), capabilities) {
    renderer_.note_cursor_hidden();  // by the terminal's setup
}

void TerminalDisplay::send(std::string_view bytes) {
    if (bytes.empty()) return;
    // A terminal that went away ends the program at once.
    if (!terminal_.write_all(bytes)) throw ProgramEnd{EXIT_OUTPUT_LOST};
}

void TerminalDisplay::update(const TextScreen& screen) {
    shown_ = &screen;
    pending_ = true;
}

void TerminalDisplay::flush() {
    if (!pending_) return;
    pending_ = false;
    if (!untouched_start(*shown_)) send(renderer_.render(*shown_));
}

void TerminalDisplay::finish(const TextScreen& screen) {
    shown_ = nullptr;
    pending_ = false;
    if (terminal_.hung_up()) return;  // after a hang-up nothing more is written
    if (untouched_start(screen)) {
        terminal_.give_back();
        return;
    }
    std::string last = renderer_.render_last(screen);
    last += renderer_.end_position(screen);
    terminal_.give_back(last);
}

void TerminalDisplay::abandon(const TextScreen& screen) {
    shown_ = nullptr;
    pending_ = false;
    if (terminal_.hung_up()) return;
    terminal_.give_back(untouched_start(screen) ? std::string() : renderer_.end_position(screen));
}

void TerminalDisplay::redraw() {
    if (shown_ == nullptr || untouched_start(*shown_)) return;
    pending_ = false;
    send(renderer_.render(*shown_));
}

void TerminalDisplay::handle_signals() {
    const unsigned events = terminal_.take_events();
    if (events == 0) return;
    if ((events & EVENT_STOP) != 0) {
        const bool drawn = shown_ != nullptr && !untouched_start(*shown_);
        const std::string last = drawn ? renderer_.end_position(*shown_) : std::string();
        terminal_.stop_until_continued(last);
    } else if ((events & EVENT_CONTINUED) != 0) {
        terminal_.take_again();  // continued after a stop we did not see coming
    }
    if (terminal_.gone()) throw ProgramEnd{EXIT_OUTPUT_LOST};
    // What the terminal shows after a resize or a stop is not known: all of
    // the screen is drawn again.
    renderer_.resize(renderer_size(terminal_.size()));
    renderer_.invalidate();
    // Taken again after a stop, the terminal had its setup sent once more.
    if ((events & (EVENT_STOP | EVENT_CONTINUED)) != 0) renderer_.note_cursor_hidden();
    redraw();
}

}  // namespace velorim
