// SPDX-License-Identifier: MIT
// Screens as plain text: see plain_output.hpp.
#include "console/plain_output.hpp"

namespace velorim {

namespace {

int row_length(const TextScreen::Row& row) {
    int length = SCREEN_COLUMNS;
    while (length > 0 && shown_code(row[length - 1].code) == BLANK) --length;
    return length;
}

// The screen as it is written: nothing for a blank screen.
void append_screen_text(const TextScreen& screen, const Charset& charset, std::string& text) {
    int last_row = SCREEN_ROWS;
    while (last_row > 0 && row_length(screen.row(last_row)) == 0) --last_row;
    for (int r = 1; r <= last_row; ++r) {
        const TextScreen::Row& row = screen.row(r);
        const int length = row_length(row);
        for (int c = 0; c < length; ++c) text += charset.glyph(row[c].code);
        text += '\n';
    }
}

}  // namespace

void PlainDisplay::update(const TextScreen& screen) {
    if (screen.clear_count() != previous_.clear_count()) write_screen(previous_);
    previous_ = screen;
}

void PlainDisplay::write_screen(const TextScreen& screen) {
    if (lost_) return;
    text_.clear();
    if (written_) text_ += "\f\n";
    const std::size_t start = text_.size();
    static const Charset UTF8;
    append_screen_text(screen, charset_ != nullptr ? *charset_ : UTF8, text_);
    if (text_.size() == start) return;
    lost_ = true;  // and so it stays when the sink throws
    sink_(text_);
    lost_ = false;
    written_ = true;
}

}  // namespace velorim
