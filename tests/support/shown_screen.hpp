// SPDX-License-Identifier: MIT
// What a terminal drawn on by the renderer must show of a TextScreen, for the
// tests and the fuzz target that read the terminal back through libvterm.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "screen/cp437.hpp"
#include "screen/renderer.hpp"
#include "screen/text_screen.hpp"

namespace velorim::testing {

// The screen row that a terminal of the given size shows on its first row: a
// terminal of fewer rows than the screen shows the cursor's row on its last
// row once the cursor is below it.
inline int first_row_shown(const TextScreen& screen, TerminalSize size) {
    if (size.rows >= SCREEN_ROWS || screen.cursor_row() <= size.rows) return 1;
    return screen.cursor_row() - size.rows + 1;
}

// Row r of a terminal of the given size: the cells that fit, from the left,
// trailing blanks cut (code 0 shows as an empty cell); nothing below row 25.
inline std::string expected_row(const TextScreen& screen, int r, TerminalSize size) {
    r += first_row_shown(screen, size) - 1;
    if (r > SCREEN_ROWS) return "";
    std::string text;
    std::size_t kept = 0;
    for (int c = 1; c <= std::min(SCREEN_COLUMNS, size.columns); ++c) {
        const std::uint8_t code = screen.cell(r, c).code;
        text += glyph_utf8(code);
        if (code != 0 && code != BLANK) kept = text.size();
    }
    text.resize(kept);
    return text;
}

}  // namespace velorim::testing
