// SPDX-License-Identifier: MIT
#include "screen/transcript.hpp"

#include <algorithm>

#include "screen/cp437.hpp"

namespace velorim {
namespace {

// Rows moved up by `shift` scrolls; a row scrolled out of the window is 0.
int moved_up(int row, std::uint64_t shift) {
    if (row == 0) return 0;
    const auto moved = static_cast<std::int64_t>(row) - static_cast<std::int64_t>(shift);
    return moved < 1 ? 0 : static_cast<int>(moved);
}

// The row's text up to its last cell that is not blank, in UTF-8.
void append_row(std::string& out, const TextScreen& screen, int row) {
    int end = SCREEN_COLUMNS;
    while (end > 0 && shown_code(screen.cell(row, end).code) == BLANK) --end;
    if (end == 0) return;
    for (int column = 1; column <= end; ++column) out += glyph_utf8(screen.cell(row, column).code);
    out += '\n';
}

}  // namespace

void Transcript::follow(const TextScreen& screen) {
    const ScreenDamage damage = screen.damage_since(changes_seen_);
    changes_seen_ = screen.change_count();
    // A follow too late to know what scrolled hears the screen again, as
    // after a clear.
    if (damage.cleared || damage.lost) {
        entry_row_ = 0;
        from_row_ = 1;
    }
    const std::uint64_t shift = damage.scrolls;
    entry_row_ = moved_up(entry_row_, shift);
    // Lines scrolled out before they were heard are lost; one operation
    // scrolls at most one row, and each is heard as the cursor leaves it.
    if (from_row_ != 0) from_row_ = std::max(1, moved_up(from_row_, shift));
    const int row = screen.cursor_row();
    if (from_row_ == 0 && row > entry_row_ && screen.cursor_column() == 1 && !screen.wrap_pending())
        from_row_ = row;
    if (from_row_ != 0) hear_rows(screen, row - 1);
}

const std::string& Transcript::take(const TextScreen& screen) {
    follow(screen);
    if (from_row_ != 0 && from_row_ == screen.cursor_row()) append_row(heard_, screen, from_row_);
    entry_row_ = screen.cursor_row();
    from_row_ = 0;
    taken_.swap(heard_);
    heard_.clear();
    return taken_;
}

void Transcript::hear_rows(const TextScreen& screen, int last_row) {
    for (; from_row_ <= last_row; ++from_row_) append_row(heard_, screen, from_row_);
}

}  // namespace velorim
