// SPDX-License-Identifier: MIT
#include "lower_bound.hpp"

#include <algorithm>
#include <limits>
#include <string>

namespace velorim::bench {
namespace {

std::size_t digits(int n) { return std::to_string(n).size(); }
// CSI with one count whose default is 1.
std::size_t csi_count(int n) { return 3 + (n == 1 ? 0 : digits(n)); }
std::size_t utf8_size(char32_t c) { return encode_utf8(c).size(); }

struct Cursor {
    int row;
    int column;
};

// The cells of row `row` from `from` to `to`, written as they are in `frame`.
std::size_t rewrite(const Frame& frame, int row, int from, int to) {
    std::size_t cost = 0;
    for (int c = from; c <= to; ++c) cost += utf8_size(frame.at(row, c));
    return cost;
}

std::size_t horizontal(const Frame& frame, int row, int from, int to) {
    if (from == to) return 0;
    std::size_t best = csi_count(to);  // CHA
    if (to == 1) best = 1;             // CR
    if (to > 1) best = std::min({best, 1 + csi_count(to - 1), 1 + rewrite(frame, row, 1, to - 1)});
    if (to < from) best = std::min({best, static_cast<std::size_t>(from - to), csi_count(from - to)});
    if (to > from) best = std::min({best, csi_count(to - from), rewrite(frame, row, from, to - 1)});
    return best;
}

std::size_t cursor_position(int row, int column) {
    std::size_t cost = 3;  // CSI H
    if (row != 1 || column != 1) cost += digits(row);
    if (column != 1) cost += 1 + digits(column);
    return cost;
}

std::size_t move(const Frame& frame, Cursor from, Cursor to) {
    std::size_t best = cursor_position(to.row, to.column);
    if (from.row == to.row) return std::min(best, horizontal(frame, to.row, from.column, to.column));
    const int rows = std::abs(to.row - from.row);
    std::size_t vertical = csi_count(rows);                                                // CUU, CUD
    vertical = std::min(vertical, 3 + digits(to.row));                                     // VPA
    if (to.row > from.row) vertical = std::min(vertical, static_cast<std::size_t>(rows));  // LF
    if (to.row < from.row && rows == 1) vertical = std::min<std::size_t>(vertical, 2);     // RI
    return std::min(best, vertical + horizontal(frame, to.row, from.column, to.column));
}

// A run of changed cells: each stretch of one character as it and a repeat.
std::size_t run_bytes(const Frame& frame, int row, int from, int to, bool repeat) {
    std::size_t cost = 0;
    for (int c = from; c <= to;) {
        int n = 1;
        while (c + n <= to && frame.at(row, c + n) == frame.at(row, c)) ++n;
        const std::size_t glyph = utf8_size(frame.at(row, c));
        const std::size_t again = static_cast<std::size_t>(n - 1) * glyph;
        cost += glyph + (n > 1 && repeat ? std::min(again, csi_count(n - 1)) : again);
        c += n;
    }
    return cost;
}

// The shown frame with the window (rows 1 to 24) scrolled up by k rows.
Frame scrolled(const Frame& shown, int k) {
    Frame out = shown;
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= COLUMNS; ++c)
            out.cells[(r - 1) * COLUMNS + (c - 1)] = r + k <= 24 ? shown.at(r + k, c) : U' ';
    return out;
}

std::size_t diff_bytes(const Frame& shown, const Frame& next, Cursor& cursor, bool repeat) {
    std::size_t cost = 0;
    for (int r = 1; r <= ROWS; ++r) {
        for (int c = 1; c <= COLUMNS;) {
            if (shown.at(r, c) == next.at(r, c)) {
                ++c;
                continue;
            }
            int end = c;
            while (end < COLUMNS && shown.at(r, end + 1) != next.at(r, end + 1)) ++end;
            cost += move(next, cursor, {r, c}) + run_bytes(next, r, c, end, repeat);
            cursor = {r, std::min(end + 1, COLUMNS)};
            c = end + 1;
        }
    }
    if (next.cursor_visible) {
        cost += move(next, cursor, {next.cursor_row, next.cursor_column});
        cursor = {next.cursor_row, next.cursor_column};
    }
    return cost;
}

}  // namespace

std::vector<std::size_t> lower_bound_bytes(const std::vector<Frame>& frames, bool repeat) {
    std::vector<std::size_t> bytes;
    Frame shown;
    Cursor cursor{1, 1};
    for (const Frame& next : frames) {
        std::size_t best = std::numeric_limits<std::size_t>::max();
        Cursor best_cursor = cursor;
        for (int k = 0; k < 24; ++k) {
            Cursor c = cursor;
            const std::size_t cost = (k == 0 ? 0 : csi_count(k)) +
                                     diff_bytes(k == 0 ? shown : scrolled(shown, k), next, c, repeat);
            if (cost < best) {
                best = cost;
                best_cursor = c;
            }
        }
        if (next.cursor_visible != shown.cursor_visible) best += 6;
        bytes.push_back(best);
        shown = next;
        cursor = best_cursor;
    }
    return bytes;
}

}  // namespace velorim::bench
