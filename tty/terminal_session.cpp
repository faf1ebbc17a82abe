// SPDX-License-Identifier: MIT
#include "tty/terminal_session.hpp"

#include <errno.h>
#include <unistd.h>

#include <string_view>

namespace velorim {
namespace {

// The terminal, when the session has one to take.
std::optional<Terminal> take_terminal(const SessionSetup& setup) {
    const bool drawn = draws_screen(setup.output);
    if (!setup.keys_from_terminal && !drawn) return std::nullopt;
    // When the pages take output_fd, the screen or dialogue has to go to the controlling terminal
    // instead, or the two would mix in one stream.
    const int output_fd = beside_pages(setup.output) ? setup.terminal_fd : setup.output_fd;
    // Built in place inside the optional, so that no Terminal is copied or moved on the way out.
    return std::optional<Terminal>(std::in_place,
                                   TerminalSetup{setup.input_fd, output_fd, setup.keys_from_terminal, drawn,
                                                 setup.keypad_application, setup.line_feed_is_enter});
}

// A terminal taken only for drawing still supplies its erase character, while the plain input
// rules depend on keys_from_terminal alone: with keys from a pipe and the screen on the tty, both
// apply.
KeyDecoderOptions key_options(const Terminal* terminal, const SessionSetup& setup, const Charset& charset) {
    return KeyDecoderOptions{terminal != nullptr ? terminal->erase_char() : DEFAULT_ERASE,
                             !setup.keys_from_terminal, charset,
                             setup.keys_from_terminal && setup.line_feed_is_enter};
}

}  // namespace

TerminalCapabilities known_capabilities(const TerminalIdentity& identity) {
    const std::string_view term = identity.term;
    const auto starts = [term](std::string_view prefix) { return term.substr(0, prefix.size()) == prefix; };
    // For example, screen-256color gets both capabilities inside tmux and neither outside it;
    // xterm-256color without XTERM_VERSION gets scroll_up but not repeat.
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

void TerminalSession::TextWriter::write(std::string_view bytes) {
    // After the first failure later text is dropped, so error keeps the errno of that failure.
    if (lost) return;
    lost = !write_all_without_sigpipe(fd, bytes);  // a closed pipe is EPIPE, not a death
    if (lost) error = errno;
}

// Members are initialised in the header's order: terminal_ must come before keys_, which takes its
// erase character and the bytes typed before the start from it.
TerminalSession::TerminalSession(SessionSetup setup, TerminalCapabilities capabilities,
                                 const Charset& charset)
    : terminal_fd_(setup.terminal_fd),
      terminal_(take_terminal(setup)),
      keys_(setup.input_fd, key_options(terminal_ ? &*terminal_ : nullptr, setup, charset),
            terminal_ ? terminal_->typed_before_start() : TypedBeforeStart{}),
      charset_(charset),
      standard_output_{setup.output_fd},
      terminal_text_{beside_pages(setup.output) ? setup.terminal_fd : setup.output_fd} {
    if (terminal_) keys_.watch_beside(terminal_->stop_fd());
    OutputPorts ports;
    // A surface is offered only when the screen is drawn, and then take_terminal has made a
    // Terminal; the surface's functions rely on this and use terminal_ unchecked.
    if (draws_screen(setup.output)) ports.surface = this;
    ports.terminal_text = [this](std::string_view bytes) { terminal_text_.write(bytes); };
    ports.standard_output = [this](std::string_view bytes) { standard_output_.write(bytes); };
    ports.capabilities = capabilities;
    ports.charset = charset;
    // Made last, because its ports refer to this session's terminal and writers.
    output_ = make_output(setup.output, std::move(ports));
}

TerminalSession::~TerminalSession() {
    // The output goes first, since its ports point back into this session.
    output_.reset();
    terminal_.reset();  // given back before its descriptor closes
    if (terminal_fd_ >= 0) ::close(terminal_fd_);
}

unsigned TerminalSession::wait_and_read() {
    if (!terminal_) {
        (void)keys_.wait_and_read(nullptr);  // no signal is handled here: an interrupted wait is waited again
        return 0;
    }
    // Events are taken only when the reader answers false; otherwise the caller gets 0.
    return keys_.wait_and_read(terminal_->wait_mask()) ? 0 : terminal_->take_events();
}

void TerminalSession::write(std::string_view bytes) {
    if (leaving_ != Leaving::no) {
        leave_with(bytes);
    } else {
        terminal_->write_all(bytes);  // a failure leaves the terminal gone
    }
}

void TerminalSession::leave_with(std::string_view bytes) {
    // Only the first call gives the terminal back; bytes from a second one would be dropped.
    if (left_) return;
    left_ = true;
    if (leaving_ == Leaving::until_continued) {
        terminal_->stop_until_continued(bytes);
    } else {
        terminal_->give_back(bytes);
    }
}

// On finish(), the output's one write comes back through write() to leave_with(), which gives the
// terminal back with those bytes and sets left_; the closing empty call then does nothing.
template <typename Last>
void TerminalSession::leave(Leaving how, Last last) {
    leaving_ = how;
    // Cleared each time, or a leave after an earlier stop would not give the terminal back.
    left_ = false;
    last();
    // Covers an output that wrote nothing: the terminal must be given back all the same.
    if (terminal_) leave_with({});
    leaving_ = Leaving::no;
}

void TerminalSession::finish(const TextScreen& last, bool drawn) {
    leave(Leaving::for_good, [&] { output_->finish(last, drawn); });
}

void TerminalSession::abandon(const TextScreen& shown, bool drawn) {
    leave(Leaving::for_good, [&] { output_->abandon(shown, drawn); });
}

void TerminalSession::stop_until_continued(const TextScreen* shown) {
    if (!terminal_) return;
    leave(Leaving::until_continued, [&] {
        // With no screen shown the output is not asked, and the terminal is given back without
        // closing bytes.
        if (shown != nullptr) output_->abandon(*shown, true);
    });
    // The reader is handed the typed bytes again, as at construction, because the terminal has
    // been taken anew.
    keys_.typed_again(terminal_->typed_before_start());
}

void TerminalSession::take_again() {
    if (!terminal_) return;
    terminal_->take_again();
    keys_.typed_again(terminal_->typed_before_start());
}

bool TerminalSession::output_lost() const {
    return (terminal_ && terminal_->gone()) || standard_output_.lost || terminal_text_.lost;
}

int TerminalSession::write_error() const {
    // The terminal's error comes first, then standard output's; with nothing lost the result is 0
    // from terminal_text_.
    if (terminal_ && terminal_->gone()) return terminal_->write_error();
    return standard_output_.lost ? standard_output_.error : terminal_text_.error;
}

}  // namespace velorim
