// SPDX-License-Identifier: MIT
// Screens printed as on a teletype: see teletype_output.hpp.
#include "console/teletype_output.hpp"

#include <algorithm>

namespace velorim {
namespace {

constexpr int PAST_ROW = SCREEN_COLUMNS + 1;

}  // namespace

void TeletypeOutput::print_cell(const TextScreen& screen, int row, int column) {
    if (head_.column == PAST_ROW) {  // the line end that writing the row's last cell deferred
        out_ += '\n';
        head_ = Head{head_.row + 1, 1};
    }
    out_ += charset().glyph(shown_code(screen.cell(row, column).code));
    head_.column = column + 1;
    printed_ = true;
}

void TeletypeOutput::move_to(const TextScreen& screen, int row, int column) {
    // Past a row's last cell is the start of the next row, on paper as on
    // the screen; the line end waits for what is printed there, so that an
    // erase of that last cell is one BS.
    if (head_.column == PAST_ROW && row == head_.row + 1 && column == 1) return;
    if (row == head_.row && column >= head_.column) {
        // Forward on the same row: the cells in between are printed.
        while (head_.column < column) print_cell(screen, row, head_.column);
        return;
    }
    if (row == head_.row) {
        out_.append(static_cast<std::size_t>(head_.column - column), '\b');
        head_.column = column;
        return;
    }
    // A later row: line ends down to it. An earlier one (back across a row
    // end): the line is ended and the row shown again up to the cursor.
    out_.append(row > head_.row ? static_cast<std::size_t>(row - head_.row) : 1u, '\n');
    head_ = Head{row, 1};
    while (head_.column < column) print_cell(screen, row, head_.column);
}

void TeletypeOutput::follow(const TextScreen& screen) {
    out_.clear();
    const ScreenDamage damage = screen.damage_since(changes_seen_);
    changes_seen_ = screen.change_count();
    if (damage.cleared) {
        if (printed_) out_ += head_.column > 1 ? "\n\f\n" : "\f\n";
        printed_ = false;
        head_ = Head{1, 1};
    }
    head_.row -= static_cast<int>(std::min<std::uint64_t>(damage.scrolls, SCREEN_ROWS));
    if (head_.row < 1) head_ = Head{1, 1};
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        const RowDamage written = damage.rows[static_cast<std::size_t>(row - 1)];
        for (int column = written.from; column != 0 && column <= written.to; ++column) {
            move_to(screen, row, column);
            print_cell(screen, row, column);
        }
    }
    // The cursor: past the row's end while a scroll is pending.
    move_to(screen, screen.cursor_row(), screen.wrap_pending() ? PAST_ROW : screen.cursor_column());
    if (!out_.empty()) print(out_);
}

}  // namespace velorim
