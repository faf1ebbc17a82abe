// SPDX-License-Identifier: MIT
#include "lower_bound.hpp"

#include <algorithm>
#include <limits>

namespace velorim::bench {
namespace {

// Rows count from 1, so a default Position equals no cell of the screen.
struct Position {
    int row = 0;  // 0: not known
    int column = 0;
    bool operator==(const Position&) const = default;
};

bool is_ascii(char32_t c) { return c >= 0x20 && c < 0x7F; }

// The shown frame with the window (rows 1 to 24) scrolled up by k rows.
Frame scrolled(const Frame& shown, int k) {
    // The copy keeps row 25 and the cursor as shown. With k = 2, row 1 takes the old row 3, and
    // rows 23 and 24 become blank.
    Frame out = shown;
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= COLUMNS; ++c)
            out.cells[(r - 1) * COLUMNS + (c - 1)] = r + k <= 24 ? shown.at(r + k, c) : U' ';
    return out;
}

// The cells of row `row` from `from` to `to` all show `c` in the frame.
bool all_are(const Frame& frame, int row, int from, int to, char32_t c) {
    // An empty range (from greater than to) counts as true, so neighbouring cells pass.
    for (int i = from; i <= to; ++i)
        if (frame.at(row, i) != c) return false;
    return true;
}

// Goes through the cells in reading order and charges only those that differ. The state kept
// between them is the last glyph written, the stretch it belongs to and whether a changed blank
// has been met since.
std::size_t diff_bound(const Frame& shown, const Frame& next, Position cursor, bool repeat) {
    std::size_t cost = 0;
    std::size_t blanks = 0;
    Position last;  // the last glyph written
    char32_t last_glyph = 0;
    int stretch = 0;  // changed cells of the current stretch of one character
    bool blank_between = false;
    for (int r = 1; r <= ROWS; ++r) {
        for (int c = 1; c <= COLUMNS; ++c) {
            const char32_t want = next.at(r, c);
            if (shown.at(r, c) == want) continue;
            if (want == U' ') {
                ++blanks;
                blank_between = true;
                continue;
            }
            const bool adjacent = last.row == r && last.column == c - 1;
            // Unchanged cells in the gap do not end a stretch if they already show the same
            // character, since one REP can run over them.
            const bool same_stretch = repeat && is_ascii(want) && want == last_glyph && last.row == r &&
                                      all_are(next, r, last.column + 1, c - 1, want);
            if (last.row == 0) {
                // An unknown cursor might already stand at the first glyph, so nothing is charged
                // for reaching it.
                if (cursor.row != 0 && !(cursor == Position{r, c})) ++cost;
            } else if (!adjacent && !blank_between && !same_stretch) {
                ++cost;
            }
            if (repeat && is_ascii(want)) {
                // Five changed '=' side by side count up from 1 to 5 and only the first three are
                // charged: 3 bytes, the price of a REP.
                stretch = same_stretch || (adjacent && want == last_glyph) ? stretch + 1 : 1;
                if (stretch <= 3) ++cost;
            } else {
                cost += encode_utf8(want).size();
                stretch = 0;
            }
            last = {r, c};
            last_glyph = want;
            blank_between = false;
        }
    }
    cost += std::min<std::size_t>(blanks, 3);
    if (next.cursor_visible) {
        // With autowrap off, a glyph in column 80 leaves the cursor in column 80, hence the min.
        // If no glyph was written the cursor is still where it was.
        const Position after =
            last.row == 0 ? cursor : Position{last.row, std::min(last.column + 1, COLUMNS)};
        if (!(after == Position{next.cursor_row, next.cursor_column})) ++cost;
    }
    return cost;
}

}  // namespace

std::vector<std::size_t> lower_bound_bytes(const std::vector<Frame>& frames, bool repeat) {
    std::vector<std::size_t> bytes;
    Frame shown;
    Position cursor{1, 1};
    for (const Frame& next : frames) {
        std::size_t best = diff_bound(shown, next, cursor, repeat);
        // After a scroll the cursor may stand anywhere.
        for (int k = 1; k < 24; ++k)
            best = std::min(best, static_cast<std::size_t>(std::min(k, 3)) +
                                      diff_bound(scrolled(shown, k), next, Position{}, repeat));
        if (next.cursor_visible != shown.cursor_visible) best += 6;
        bytes.push_back(best);
        shown = next;
        // A frame says nothing about where a hidden cursor stands, so the next frame starts from
        // an unknown position.
        cursor = next.cursor_visible ? Position{next.cursor_row, next.cursor_column} : Position{};
    }
    return bytes;
}

}  // namespace velorim::bench
