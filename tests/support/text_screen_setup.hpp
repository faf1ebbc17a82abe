// SPDX-License-Identifier: MIT
// Screens that no console operation makes, for the tests that draw them: text
// on row 25, which the window never reaches.
#pragma once

#include <algorithm>
#include <cstddef>

#include "screen/text_screen.hpp"

namespace velorim {

struct TextScreenSetup {
    // Puts the codes of text on row 25 from column 1 on (80 at most), as
    // write_text would; the cursor and wrap_pending stay as they are.
    static void write_on_row_25(TextScreen& screen, Text text) {
        TextScreen::Row& row = screen.rows_[SCREEN_ROWS - 1];
        for (std::size_t c = 0; c < text.size() && c < row.size(); ++c) {
            row[c] = ScreenCell{static_cast<std::uint8_t>(text[c]), TEXT_ATTRIBUTE};
        }
        // Logged as the operations log what they write, for the renderer.
        if (!text.empty()) {
            screen.written(SCREEN_ROWS, 1, static_cast<int>(std::min(text.size(), row.size())));
            screen.log_written();
        }
    }
};

}  // namespace velorim
