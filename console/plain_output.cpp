// SPDX-License-Identifier: MIT
// Screens as plain text: see plain_output.hpp.
#include "console/plain_output.hpp"

namespace velorim {

namespace {

// Counts back from the right edge: AB followed by blanks gives 2, a blank row 0.
int row_length(const TextScreen::Row& row) {
    int length = SCREEN_COLUMNS;
    while (length > 0 && shown_code(row[length - 1].code) == BLANK) --length;
    return length;
}

// The page as it is written: nothing for a blank page.
void append_page_text(const TextScreen::Row* rows, const Charset& charset, std::string& text) {
    int last_row = SCREEN_ROWS;
    while (last_row > 0 && row_length(rows[last_row - 1]) == 0) --last_row;
    // A blank row above last_row still gives its line feed, so the rows below it keep their place.
    for (int r = 0; r < last_row; ++r) {
        const TextScreen::Row& row = rows[r];
        const int length = row_length(row);
        for (int c = 0; c < length; ++c) text += charset.glyph(row[c].code);
        text += '\n';
    }
}

}  // namespace

void PlainPages::follow(const TextScreen& screen) {
    // Calls between two clears write nothing; what is on the screen after the last clear goes out
    // through finish.
    if (screen.clear_count() == clears_seen_) return;
    clears_seen_ = screen.clear_count();
    write_page(screen.cleared_rows().data());
}

void PlainPages::write_page(const TextScreen::Row* rows) {
    text_.clear();
    if (written_) text_ += "\f\n";
    const std::size_t start = text_.size();
    append_page_text(rows, charset(), text_);
    // Nothing was added after the separator, so the page is blank: its form feed is dropped with
    // it, and written_ stays as it was.
    if (text_.size() == start) return;
    print(text_);
    written_ = true;
}

}  // namespace velorim
