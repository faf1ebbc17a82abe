// SPDX-License-Identifier: MIT
#include "console/console.hpp"

#include <string>

namespace velorim {

// Screen operations change the one TextScreen first and then pass it to the display, so update()
// sees the finished state. The endings meet in finish(), which unwinds to the caller by throwing.
void Console::start_console() {
    screen_.set_cursor_visible(false);
    display_.update(screen_);
}

void Console::clear_screen() {
    screen_.clear_screen();
    display_.update(screen_);
}

void Console::write_text(Text text) {
    screen_.write_text(text);
    display_.update(screen_);
}

void Console::print_text(Text text) {
    screen_.print_text(text);
    display_.update(screen_);
}

void Console::end_line() {
    screen_.end_line();
    display_.update(screen_);
}

void Console::cursor_back() {
    screen_.cursor_back();
    display_.update(screen_);
}

void Console::set_cursor_visible(bool visible) {
    // A visibility that already holds costs no update, as when input_number restores a cursor that
    // was shown before.
    if (screen_.cursor_visible() == visible) return;
    screen_.set_cursor_visible(visible);
    display_.update(screen_);
}

KeyStroke Console::read_key() {
    if (const auto key = keys_.next_key()) return *key;
    end_program();  // no key will ever come: end as the user's choice 2 would
}

std::string error_report(ErrorCode code, std::uint32_t position) {
    return "Error " + std::to_string(code) + " at pgm-ctr: " + std::to_string(position);
}

void Console::report_error(ErrorCode code, std::uint32_t position) {
    screen_.end_line();
    // Code 6 at position 120 gives "Error 6 at pgm-ctr: 120" and exit status 6.
    screen_.write_text(error_report(code, position));
    // The report is a failure: the exit status says so (the error number).
    finish(code);
}

void Console::end_program() { finish(0); }

void Console::finish(int status) {
    if (!finished_) {
        // Set before the display is called, so a repeated ending goes straight to the throw, even
        // if display_.finish() threw.
        finished_ = true;
        display_.finish(screen_);
    }
    throw ProgramEnd{status};
}

}  // namespace velorim
