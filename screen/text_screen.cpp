// SPDX-License-Identifier: MIT
#include "screen/text_screen.hpp"

#include <algorithm>

namespace velorim {

// Applies the console's operations to the cell grid and records each change, so that a display can
// redraw only what differs. Cells being written gather in writing_, and log_written moves them
// into a ring of changes and raises the row's extent. Scrolling flushes writing_ first, because a
// logged row number means the row's place at that moment. damage_since replays the ring in order
// from a reader's mark, shifting the merged rows just as the scrolls shifted the cells.
void TextScreen::log(ScreenChange change) {
    changes_[change_count_ % CHANGES_KEPT] = change;
    ++change_count_;
}

void TextScreen::written(int row, int from, int to) {
    if (writing_.row == row && writing_.to + 1 == from) {
        writing_.to = static_cast<std::uint8_t>(to);
        return;
    }
    log_written();
    writing_ = ScreenChange{ScreenChange::Kind::cells, static_cast<std::uint8_t>(row),
                            static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
}

void TextScreen::log_written() {
    if (writing_.row == 0) return;
    // The extent only grows here: rewriting columns 1 to 5 of a row written up to 40 leaves it at
    // 40.
    std::uint8_t& extent = written_to_[writing_.row - 1];
    extent = std::max(extent, writing_.to);
    log(writing_);
    writing_.row = 0;
}

void TextScreen::scroll_window() {
    // Must come before the shift: cells still in writing_ name their row before the scroll, and
    // their extent has to move up with it.
    log_written();
    log(ScreenChange{ScreenChange::Kind::scroll});
    // Rows 2 to 24 move up; row 24 is blanked; row 25 stays as it is.
    std::move(rows_.begin() + 1, rows_.begin() + WINDOW_ROWS, rows_.begin());
    std::move(written_to_.begin() + 1, written_to_.begin() + WINDOW_ROWS, written_to_.begin());
    written_to_[WINDOW_ROWS - 1] = 0;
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

void TextScreen::write_text(Text text) {
    // Run by run along a row, each run ending at the row's end or the text's.
    while (!text.empty()) {
        carry_out_pending_wrap();
        // At column 78 the room is 3, so a text of 5 puts 3 cells here and 2 on the next row.
        const int room = SCREEN_COLUMNS - cursor_column_ + 1;
        const std::size_t run = std::min(static_cast<std::size_t>(room), text.size());
        Row& row = rows_[cursor_row_ - 1];
        const auto first = static_cast<std::size_t>(cursor_column_ - 1);
        for (std::size_t i = 0; i < run; ++i)
            row[first + i] = ScreenCell{static_cast<std::uint8_t>(text[i]), TEXT_ATTRIBUTE};
        written(cursor_row_, cursor_column_, cursor_column_ + static_cast<int>(run) - 1);
        text.remove_prefix(run);
        cursor_column_ += static_cast<int>(run);
        if (cursor_column_ <= SCREEN_COLUMNS) continue;
        if (cursor_row_ < WINDOW_ROWS) {
            ++cursor_row_;
            cursor_column_ = 1;
        } else {
            // Last cell of the window: the scroll waits for what comes next.
            cursor_column_ = SCREEN_COLUMNS;
            wrap_pending_ = true;
        }
    }
    log_written();
}

void TextScreen::print_text(Text text) {
    // A text that fits into one row never straddles two; a longer one starts
    // where the cursor stands and wraps.
    const auto length = static_cast<int>(text.size());
    // From column 78 a length of 3 ends at 80 and stays; 4 would end at 81 and moves down. A
    // pending wrap is left to write_text, since end_line would scroll a second time.
    if (!wrap_pending_ && length >= 1 && length <= SCREEN_COLUMNS &&
        cursor_column_ + length - 1 > SCREEN_COLUMNS) {
        end_line();
    }
    write_text(text);
}

void TextScreen::end_line() {
    // After a full row 24 this scrolls once for the wrap and the code below scrolls again, leaving
    // an empty row between.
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
    // With a wrap pending, the scroll puts the cursor at row 24, column 1, and the step back lands
    // on row 23, column 80: the cell last written, in its new place.
    carry_out_pending_wrap();
    if (cursor_column_ > 1) {
        --cursor_column_;
    } else if (cursor_row_ > 1) {
        --cursor_row_;
        cursor_column_ = SCREEN_COLUMNS;
    }
}

void TextScreen::clear_screen() {
    // Copied before the blanking, which would otherwise destroy the page cleared_rows() hands out.
    cleared_rows_ = rows_;
    for (auto& r : rows_) r.fill(ScreenCell{});
    written_to_.fill(0);
    cursor_row_ = 1;
    cursor_column_ = 1;
    wrap_pending_ = false;
    ++clear_count_;
    log(ScreenChange{ScreenChange::Kind::clear});
}

ScreenDamage TextScreen::damage_since(std::uint64_t mark) const {
    ScreenDamage damage;
    // A mark equal to the count yields empty damage. With 139 changes logged, mark 11 is still
    // kept but mark 10 is lost.
    if (mark > change_count_ || (mark < change_count_ && change(mark) == nullptr)) {
        damage.lost = true;
        for (int r = 1; r <= SCREEN_ROWS; ++r)
            damage.rows[static_cast<std::size_t>(r - 1)] = RowDamage{1, SCREEN_COLUMNS};
        return damage;
    }
    for (std::uint64_t n = mark; n < change_count_; ++n) {
        const ScreenChange& logged = changes_[n % CHANGES_KEPT];
        switch (logged.kind) {
            case ScreenChange::Kind::clear:
                damage = ScreenDamage{false, true, 0, {}};
                break;
            case ScreenChange::Kind::scroll: {
                ++damage.scrolls;
                // Rows 2 to 24 move up, row 24 comes in blank; row 25 stays.
                auto window_end = damage.rows.begin() + WINDOW_ROWS;
                // Damage on row 5 is now told for row 4, and that of row 1 is overwritten.
                std::move(damage.rows.begin() + 1, window_end, damage.rows.begin());
                damage.rows[WINDOW_ROWS - 1] = RowDamage{};
                break;
            }
            case ScreenChange::Kind::cells: {
                RowDamage& row = damage.rows[logged.row - 1u];
                // A from of 0 means no damage, so a plain minimum would stay at 0. Separate spans
                // merge into one: 3 to 5 and 20 to 22 become 3 to 22.
                row.from = row.from == 0 ? logged.from : std::min(row.from, logged.from);
                row.to = std::max(row.to, logged.to);
                break;
            }
        }
    }
    return damage;
}

}  // namespace velorim
