// SPDX-License-Identifier: MIT
// The renderer's painting, inside the screen layer only: a Painter appends to
// a byte buffer the bytes of one way of reaching the screen and keeps the
// shadow (what the terminal shows) that way leaves. It paints only the cells
// the screen logged as written since the last render: every other cell
// already shows what the screen holds.
//
// Cursor moves are chosen by building every candidate and keeping the
// shortest: CUP; or, when the row is known, a vertical step (CUU, RI, CUD,
// line feeds) followed by a horizontal one (CR, BS, CUB, CUF, CHA, or
// rewriting the cells in between). A line feed is only sent where it cannot
// scroll and where a carriage return added by the tty (ONLCR) does no harm:
// the column counts as unknown after it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/cp437.hpp"
#include "screen/renderer.hpp"

namespace velorim::painting {

// What the terminal shows, as far as the renderer knows it. Cursor row or
// column 0 means unknown.
struct TerminalShadow {
    std::array<std::array<std::uint8_t, SCREEN_COLUMNS>, SCREEN_ROWS> glyphs{};
    int cursor_row = 0;
    int cursor_column = 0;
};

// The columns of a row that changed: none when `to` < `from`.
struct Span {
    int from = SCREEN_COLUMNS + 1;
    int to = 0;
    bool empty() const { return to < from; }
    void add(int first, int last) {
        from = std::min(from, first);
        to = std::max(to, last);
    }
};

inline constexpr Span WHOLE_ROW{1, SCREEN_COLUMNS};

using RowSpans = std::array<Span, SCREEN_ROWS>;

// The screen's rows as the terminal shows them: terminal row r shows screen
// row r + offset. The offset is 0 unless the terminal has fewer rows than the
// screen and the screen's cursor stands below them: the view then ends on
// the cursor's row (view_offset).
class ScreenView {
public:
    ScreenView(const TextScreen& screen, int offset)
        : rows_(&screen.row(1) + offset), screen_(&screen), offset_(offset) {}

    const TextScreen::Row& row(int row) const { return rows_[row - 1]; }
    const ScreenCell& cell(int row, int column) const { return rows_[row - 1][column - 1]; }
    int written_to(int row) const { return screen_->written_to(row + offset_); }
    int cursor_row() const { return screen_->cursor_row() - offset_; }
    int cursor_column() const { return screen_->cursor_column(); }
    // The last terminal row that shows a row of the screen.
    int last_row() const { return SCREEN_ROWS - offset_; }

private:
    const TextScreen::Row* rows_;  // the row the terminal shows first
    const TextScreen* screen_;
    int offset_;
};

// The offset of the view of `screen` on a terminal of `rows` rows: with 25
// rows or more the screen is shown from its top; with fewer, from its top
// while the cursor's row fits, else so that the cursor's row is the last one
// shown.
inline int view_offset(const TextScreen& screen, int rows) {
    return rows >= SCREEN_ROWS ? 0 : std::max(0, screen.cursor_row() - rows);
}

// The terminal as the painter draws on it.
struct PaintTarget {
    int rows;     // rows of the screen that the terminal shows
    int columns;  // columns of the screen that the terminal shows
    TerminalSize size;
    TerminalCapabilities caps;
    Charset charset;  // the terminal's character set
};

PaintTarget paint_target(TerminalSize size, TerminalCapabilities caps, const Charset& charset);

// Code 0 and the space both show as a blank cell.
constexpr bool shows_blank(std::uint8_t code) { return shown_code(code) == BLANK; }

// Codes 20h to 7Eh are their ASCII characters.
constexpr bool is_ascii(std::uint8_t code) { return code >= 0x20 && code < 0x7F; }

// The bytes of a code's glyph in the terminal's character set. ASCII is the
// same in every set.
inline std::size_t glyph_size(std::uint8_t code, const Charset& charset) {
    return is_ascii(code) ? 1 : charset.glyph(code).size();
}

void append_cursor_position(std::string& out, int row, int column);

// Where one way of painting a row stands: the glyphs it has shown on that
// row and the terminal's cursor. The row shows the screen's row `source`:
// its own, but for a row written on the terminal's last row before a line
// feed scrolls it up.
struct Pen {
    int row = 0;
    std::array<std::uint8_t, SCREEN_COLUMNS> glyphs{};
    int cursor_row = 0;
    int cursor_column = 0;
    int source = 0;
};

class Painter {
public:
    Painter(TerminalShadow& shadow, std::string& bytes, const ScreenView& screen, const PaintTarget& target)
        : shadow_(shadow), bytes_(bytes), screen_(screen), target_(&target) {}

    // Painting stops once the bytes are longer than this: that way has lost.
    void give_up_beyond(std::size_t limit) { limit_ = limit; }
    bool gave_up() const { return given_up_ || bytes_.size() > limit_; }

    void erase_display();
    // Brings the row's cells before (row, column) up to date, then erases the
    // display from there to its end (ED 0).
    void erase_below(int row, int column, const Span& changed);
    bool scroll_window(int count);
    // Rows 1 to 24 scroll up by count through line feeds on row 25, the
    // terminal's last, where each row that scrolls in but the last is
    // written first. Only where such a line feed scrolls, the terminal has
    // 25 rows and row 25 is blank on it and on the screen; false elsewhere.
    bool scroll_through_last_row(int count);
    // Paints the changed cells of rows first to last; false when it gave up.
    bool paint_rows(const RowSpans& changed, int first, int last);
    void place_cursor();

private:
    std::uint8_t wanted(int row, int column) const { return shown_code(screen_.cell(row, column).code); }
    Pen pen(int row) const {
        return Pen{row, shadow_.glyphs[row - 1], shadow_.cursor_row, shadow_.cursor_column, row};
    }
    const TextScreen::Row& source(const Pen& pen) const { return screen_.row(pen.source); }
    void commit(const Pen& pen);
    bool shows_already(int row, int from, int to) const;
    int last_wanted_non_blank(int row) const;
    void paint_row(int row, Span span);
    int erase_line_from(const Pen& erased, int last) const;
    void paint_span(Pen& pen, int from, int to, std::size_t uncounted = 0);
    void write_cells(Pen& pen, int from, int to);
    void move_to(Pen& pen, int column);
    void down_to_last_row(Pen& pen);
    void rewrite(Pen& pen, int from, int to);

    TerminalShadow& shadow_;
    std::string& bytes_;
    ScreenView screen_;
    const PaintTarget* target_;
    std::size_t limit_ = std::string::npos;
    bool given_up_ = false;  // seen to lose before its bytes passed the limit
};

}  // namespace velorim::painting
