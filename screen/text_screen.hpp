// SPDX-License-Identifier: MIT
// The one model of the 80 x 25 text screen. Every output of the program goes
// through it; it knows nothing of terminals, bytes on a wire or the keyboard.
//
// Rows and columns count from 1 at the top left. Rows 1 to 24 form the window
// that scrolls, one row at a time; row 25 never scrolls and never receives
// text, only clear_screen blanks it. Writing the last cell of row 24 does not
// scroll at once: wrap_pending is set and the scroll waits for the next
// character, the next end_line or the next cursor_back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velorim {

inline constexpr int SCREEN_COLUMNS = 80;
inline constexpr int SCREEN_ROWS = 25;
inline constexpr int WINDOW_ROWS = 24;
inline constexpr std::uint8_t TEXT_ATTRIBUTE = 7;  // light grey on black
inline constexpr std::uint8_t BLANK = 0x20;

// Code 0 shows as an empty cell, like the blank.
constexpr std::uint8_t shown_code(std::uint8_t code) { return code == 0 ? BLANK : code; }

// One character position: a code page 437 code (all 256 are glyphs) and a
// PC colour attribute.
struct ScreenCell {
    std::uint8_t code = BLANK;
    std::uint8_t attribute = TEXT_ATTRIBUTE;
    friend constexpr bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

// One change to the cells: cells `from` to `to` of a row written, the window
// scrolled up by one row, or the whole screen cleared.
struct ScreenChange {
    enum class Kind : std::uint8_t { cells, scroll, clear };
    Kind kind = Kind::cells;
    std::uint8_t row = 0;
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    friend constexpr bool operator==(const ScreenChange&, const ScreenChange&) = default;
};

// How many of the latest changes a screen keeps.
inline constexpr std::size_t CHANGES_KEPT = 128;

// The cells of one row written since a reader's mark, from `from` to `to`
// (from 0: none).
struct RowDamage {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    friend constexpr bool operator==(const RowDamage&, const RowDamage&) = default;
};

// What changed on a screen since a reader's mark, merged per row in the rows
// where the cells stand now (a scroll moves the damage up with the text, and
// what it moves out of the window is gone), as libvterm hands its damage to
// the output that listens. After a clear only what came after the last one
// is told: `cleared` says that every cell before it was blanked.
struct ScreenDamage {
    // The mark is older than the changes kept: everything counts as changed.
    bool lost = false;
    bool cleared = false;
    // Scrolls of the window since the mark (since the last clear, if any).
    std::uint64_t scrolls = 0;
    std::array<RowDamage, SCREEN_ROWS> rows{};
};

// Texts are sequences of 8-bit code page 437 codes, carried in a string_view
// whose chars are read as unsigned bytes.
using Text = std::string_view;

class TextScreen {
public:
    using Row = std::array<ScreenCell, SCREEN_COLUMNS>;

    TextScreen() = default;

    // The operations of the console, all on this one screen.
    void write_text(Text text);
    void print_text(Text text);
    void end_line();
    void cursor_back();
    void clear_screen();

    void set_cursor_visible(bool visible) { cursor_visible_ = visible; }

    const ScreenCell& cell(int row, int column) const { return rows_[row - 1][column - 1]; }
    const Row& row(int row) const { return rows_[row - 1]; }
    // Every cell of the row after this column is blank (0: the whole row):
    // the last column written on it since the last clear, or more.
    int written_to(int row) const { return written_to_[row - 1]; }
    int cursor_row() const { return cursor_row_; }
    int cursor_column() const { return cursor_column_; }
    bool wrap_pending() const { return wrap_pending_; }
    bool cursor_visible() const { return cursor_visible_; }

    // How many times the window has scrolled since this screen was made, and
    // how many times it was cleared. A display that keeps a copy of what it
    // showed uses them to follow a scroll cheaply; they never affect the cells.
    std::uint64_t scroll_count() const { return scroll_count_; }
    std::uint64_t clear_count() const { return clear_count_; }

    // What changed, in order: change n (counting from 0) of change_count()
    // since this screen was made. Only the latest CHANGES_KEPT are kept; an
    // older one is not there (nullptr), and a display that fell that far
    // behind compares everything. Each operation logs one change per row it
    // wrote on and one per scroll, so a typed character is one change.
    std::uint64_t change_count() const { return change_count_; }
    const ScreenChange* change(std::uint64_t n) const {
        if (n >= change_count_ || change_count_ - n > CHANGES_KEPT) return nullptr;
        return &changes_[n % CHANGES_KEPT];
    }
    // The changes from change `mark` on, merged per row: an output reads
    // them with the change_count() it kept from its last reading.
    ScreenDamage damage_since(std::uint64_t mark) const;
    // The rows as they stood when the last clear blanked them (all blank
    // before the first clear): the page an output that writes whole pages
    // writes after a clear.
    const std::array<Row, SCREEN_ROWS>& cleared_rows() const { return cleared_rows_; }

private:
    // No operation writes on row 25; the renderer's tests put text there
    // through this, which only tests/support defines, to show that a drawing
    // keeps it in place.
    friend struct TextScreenSetup;

    void scroll_window();
    void carry_out_pending_wrap();
    void log(ScreenChange change);
    // The cells written by the operation under way, logged as one change per
    // row: extended while the writing goes on along one row.
    void written(int row, int from, int to);
    void log_written();

    std::array<Row, SCREEN_ROWS> rows_{};
    std::array<Row, SCREEN_ROWS> cleared_rows_{};
    std::array<std::uint8_t, SCREEN_ROWS> written_to_{};
    int cursor_row_ = 1;
    int cursor_column_ = 1;
    bool wrap_pending_ = false;
    bool cursor_visible_ = false;
    std::uint64_t scroll_count_ = 0;
    std::uint64_t clear_count_ = 0;
    std::array<ScreenChange, CHANGES_KEPT> changes_{};
    std::uint64_t change_count_ = 0;
    ScreenChange writing_{};  // row 0: nothing written yet
};

}  // namespace velorim
