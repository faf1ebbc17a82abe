// SPDX-License-Identifier: MIT
// One screen as a terminal shows it: the character of every cell (a Unicode
// code point, blank as U+0020), where the cursor stands and whether it is
// shown. A session is the sequence of frames after each key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/vterm_screen.hpp"

namespace velorim::bench {

inline constexpr int ROWS = 25;
inline constexpr int COLUMNS = 80;

struct Frame {
    std::vector<char32_t> cells = std::vector<char32_t>(std::size_t{ROWS} * COLUMNS, U' ');
    int cursor_row = 1;
    int cursor_column = 1;
    bool cursor_visible = true;

    char32_t at(int row, int column) const { return cells[(row - 1) * COLUMNS + (column - 1)]; }
    bool same_as(const Frame& other) const {
        return cells == other.cells && cursor_visible == other.cursor_visible &&
               (!cursor_visible || (cursor_row == other.cursor_row && cursor_column == other.cursor_column));
    }
};

std::string encode_utf8(char32_t c);
Frame frame_of(const testing::VTermScreen& screen);

// The bytes of a reference session: one key per entry. The file holds the
// keys as text; blanks and line ends between them are ignored, '#' starts a
// comment to the end of the line, and <SP>, <CR>, <BS>, <ESC> name a space,
// Enter, Backspace (DEL, as terminals send it) and Esc.
std::vector<std::string> read_session(const std::string& path);

}  // namespace velorim::bench
