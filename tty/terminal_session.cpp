// SPDX-License-Identifier: MIT
#include "tty/terminal_session.hpp"

#include <string_view>

namespace velorim {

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
    // A line feed on the last row scrolls on every terminal.
    return TerminalCapabilities{repeat, scroll_up, true};
}

TerminalSession::TerminalSession(TerminalSetup setup, TerminalCapabilities capabilities,
                                 const Charset& charset, bool teletype)
    : terminal_(setup),
      keys_(setup.input_fd,
            KeyDecoderOptions{terminal_.erase_char(), !setup.raw_input, charset,
                              setup.raw_input && setup.line_feed_is_enter},
            terminal_.typed_before_start()),
      charset_(charset) {
    keys_.watch_beside(terminal_.stop_fd());
    if (setup.drive_screen) {
        renderer_.emplace(terminal_.size(), capabilities, charset);
        // The terminal's setup hid the cursor and reset the colours.
        renderer_->note_cursor_hidden();
        renderer_->note_default_colours();
    } else {
        plain_ =
            text_display([this](std::string_view bytes) { terminal_.write_all(bytes); }, charset, teletype);
    }
}

unsigned TerminalSession::wait_and_read() {
    return keys_.wait_and_read(terminal_.wait_mask()) ? 0 : terminal_.take_events();
}

void TerminalSession::follow(const TextScreen& screen) {
    if (plain_) plain_->update(screen);
}

void TerminalSession::send(std::string_view bytes) {
    if (!bytes.empty()) terminal_.write_all(bytes);  // a failure leaves the terminal gone
}

void TerminalSession::draw(const TextScreen& screen) {
    if (renderer_) send(renderer_->render(screen));
}

void TerminalSession::finish(const TextScreen& last, bool drawn) {
    if (plain_) {
        plain_->finish(last);
        terminal_.give_back();
        return;
    }
    // After a hang-up or a failed write nothing more is written.
    terminal_.give_back(placed(drawn) ? std::string_view(renderer_->final_frame(last)) : std::string_view());
}

void TerminalSession::abandon(const TextScreen& shown, bool drawn) {
    terminal_.give_back(placed(drawn) ? std::string_view(renderer_->end_position(shown))
                                      : std::string_view());
}

void TerminalSession::stop_until_continued(const TextScreen* shown) {
    const bool on_view = renderer_ && shown != nullptr;
    terminal_.stop_until_continued(on_view ? std::string_view(renderer_->end_position(*shown))
                                           : std::string_view());
    keys_.typed_again(terminal_.typed_before_start());
}

void TerminalSession::take_again() {
    terminal_.take_again();
    keys_.typed_again(terminal_.typed_before_start());
}

// What the terminal shows after a resize or a stop is not known: all of the
// screen is drawn again.
void TerminalSession::forget_shown(unsigned events) {
    if (!renderer_) return;
    renderer_->resize(terminal_.size());
    renderer_->invalidate();
    // Taken again after a stop, the terminal had its setup sent once more.
    if ((events & (EVENT_STOP | EVENT_CONTINUED)) != 0) {
        renderer_->note_cursor_hidden();
        renderer_->note_default_colours();
    }
}

}  // namespace velorim
