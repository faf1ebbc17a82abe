// SPDX-License-Identifier: MIT
#include "tty/terminal_session.hpp"

#include <string_view>

namespace velorim {
namespace {

// The console's start, with nothing shown yet: no clear, the cursor hidden,
// every cell blank.
bool untouched_start(const TextScreen& screen) {
    if (screen.clear_count() != 0 || screen.cursor_visible()) return false;
    // A screen on which nothing was ever written has every cell as it was made.
    if (screen.change_count() == 0) return true;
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

TerminalSession::TerminalSession(TerminalSetup setup, TerminalCapabilities capabilities, bool teletype)
    : terminal_(setup),
      keys_(setup.input_fd, KeyDecoderOptions{terminal_.erase_char(), !setup.raw_input, capabilities.charset},
            terminal_.typed_before_start()) {
    if (setup.drive_screen) {
        renderer_.emplace(terminal_.size(), capabilities);
        renderer_->note_cursor_hidden();  // by the terminal's setup
    } else {
        plain_ = text_display([this](std::string_view bytes) { terminal_.write_all(bytes); },
                              capabilities.charset, teletype);
    }
}

std::optional<KeyStroke> TerminalSession::next_key() {
    for (;;) {
        if (output_lost()) return std::nullopt;
        if (std::optional<KeyStroke> key = keys_.take()) return key;
        if (keys_.ended()) return std::nullopt;
        draw_pending();
        if (output_lost()) return std::nullopt;
        if (!keys_.wait_and_read(terminal_.wait_mask())) handle_events();
    }
}

void TerminalSession::note(const TextScreen& screen) {
    shown_ = &screen;
    pending_ = true;
    if (!drawing_) drawing_ = !untouched_start(screen);
}

void TerminalSession::update(const TextScreen& screen) {
    note(screen);
    if (plain_) plain_->update(screen);
}

void TerminalSession::before_clear(const TextScreen& screen) {
    if (plain_) plain_->before_clear(screen);
}

void TerminalSession::send(std::string_view bytes) {
    if (!bytes.empty()) terminal_.write_all(bytes);  // a failure leaves the terminal gone
}

void TerminalSession::draw_pending() {
    if (!pending_) return;
    pending_ = false;
    if (renderer_ && drawing_) send(renderer_->render(*shown_));
}

void TerminalSession::finish(const TextScreen& screen) {
    note(screen);
    pending_ = false;
    if (plain_) {
        plain_->finish(screen);
        terminal_.give_back();
        return;
    }
    // After a hang-up or a failed write nothing more is written.
    std::string_view last;
    if (drawing_ && !output_lost() && !terminal_.hung_up()) last = renderer_->final_frame(screen);
    terminal_.give_back(last);
}

void TerminalSession::abandon(const TextScreen& screen) {
    note(screen);
    pending_ = false;
    const bool placed = renderer_ && drawing_ && !output_lost() && !terminal_.hung_up();
    terminal_.give_back(placed ? std::string_view(renderer_->end_position(screen)) : std::string_view());
}

void TerminalSession::handle_events() {
    const unsigned events = terminal_.take_events();
    if (events == 0) return;
    if ((events & EVENT_STOP) != 0) {
        const bool placed = renderer_ && drawing_ && shown_ != nullptr;
        terminal_.stop_until_continued(placed ? std::string_view(renderer_->end_position(*shown_))
                                              : std::string_view());
    } else if ((events & EVENT_CONTINUED) != 0) {
        terminal_.take_again();  // continued after a stop we did not see coming
    }
    if (!renderer_ || output_lost()) return;
    // What the terminal shows after a resize or a stop is not known: all of
    // the screen is drawn again.
    renderer_->resize(terminal_.size());
    renderer_->invalidate();
    // Taken again after a stop, the terminal had its setup sent once more.
    if ((events & (EVENT_STOP | EVENT_CONTINUED)) != 0) renderer_->note_cursor_hidden();
    if (shown_ != nullptr && drawing_) {
        pending_ = false;
        send(renderer_->render(*shown_));
    }
}

}  // namespace velorim
