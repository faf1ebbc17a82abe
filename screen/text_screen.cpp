// SPDX-License-Identifier: MIT
#include "screen/text_screen.hpp"

#include <algorithm>

namespace velorim {

void TextScreen::scroll_window() {
    // Rows 2 to 24 move up; row 24 is blanked; row 25 stays as it is.
    std::move(rows_.begin() + 1, rows_.begin() + WINDOW_ROWS, rows_.begin());
    rows_[WINDOW_ROWS - 1].fill(ScreenCell{});
    ++scroll_count_;
}

void TextScreen::carry_out_pending_wrap() {
    if (!wrap_pending_) return;
    scroll_window();
    cursor_row_ = WINDOW_ROWS;
    cursor_column_ = 1;
    wrap_pending_ = false;
}

void TextScreen::put(std::uint8_t code) {
    carry_out_pending_wrap();
    rows_[cursor_row_ - 1][cursor_column_ - 1] = ScreenCell{code, TEXT_ATTRIBUTE};
    if (cursor_column_ < SCREEN_COLUMNS) {
        ++cursor_column_;
    } else if (cursor_row_ < WINDOW_ROWS) {
        ++cursor_row_;
        cursor_column_ = 1;
    } else {
        // Last cell of the window: the scroll waits for what comes next.
        wrap_pending_ = true;
    }
}

void TextScreen::write_text(Text text) {
    for (const char c : text) put(static_cast<std::uint8_t>(c));
}

void TextScreen::print_text(Text text) {
    // A text that fits into one row never straddles two; a longer one starts
    // where the cursor stands and wraps.
    const auto length = static_cast<int>(text.size());
    if (!wrap_pending_ && length >= 1 && length <= SCREEN_COLUMNS &&
        cursor_column_ + length - 1 > SCREEN_COLUMNS) {
        end_line();
    }
    write_text(text);
}

void TextScreen::end_line() {
    carry_out_pending_wrap();
    if (cursor_row_ < WINDOW_ROWS) {
        ++cursor_row_;
    } else {
        scroll_window();
        cursor_row_ = WINDOW_ROWS;
    }
    cursor_column_ = 1;
}

void TextScreen::cursor_back() {
    carry_out_pending_wrap();
    if (cursor_column_ > 1) {
        --cursor_column_;
    } else if (cursor_row_ > 1) {
        --cursor_row_;
        cursor_column_ = SCREEN_COLUMNS;
    }
}

void TextScreen::clear_screen() {
    for (auto& r : rows_) r.fill(ScreenCell{});
    cursor_row_ = 1;
    cursor_column_ = 1;
    wrap_pending_ = false;
    ++clear_count_;
}

}  // namespace velorim
