// SPDX-License-Identifier: MIT
// The velorim program on a pseudo-terminal, brought to a known point of its
// dialogue, and the screens expected there as rows of cells.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "screen/cp437.hpp"
#include "support/pty_session.hpp"
#include "support/terminal_checks.hpp"

namespace velorim::testing {

// One cell of the screen as the emulator reads it: code 0 is an empty cell.
inline std::string cell_of(std::uint8_t code) {
    return code == 0 ? std::string(" ") : std::string(glyph_utf8(code));
}

using Cells = std::vector<std::string>;

inline const Cells YEAR_PROMPT_CELLS{"a", "n", "n", "\u00E9", "e", "?", " "};

// The cells of a text that is all characters of one cell each.
inline Cells cells_of(std::string_view utf8) {
    Cells cells;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t end = i + 1;
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
        cells.emplace_back(utf8.substr(i, end - i));
        i = end;
    }
    return cells;
}

inline Cells operator+(Cells left, const Cells& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// Cells written from the top-left, as rows of 80 with trailing blanks cut.
inline std::vector<std::string> rows_of(const Cells& cells) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i % 80 == 0) rows.emplace_back();
        rows.back() += cells[i];
    }
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    return rows;
}

inline bool raw_modes(const termios& modes) {
    return (modes.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0 && (modes.c_iflag & (ICRNL | IXON)) == 0;
}

struct VelorimRun {
    explicit VelorimRun(PtyOptions options = {}) : session(VELORIM_PROGRAM, std::move(options)) {}

    bool cursor_at(int row, int column) {
        return session.wait_until([&] {
            return session.screen().cursor_row() == row && session.screen().cursor_column() == column;
        });
    }
    bool shows(const std::vector<std::string>& rows) { return testing::shows(session, rows); }
    // The banner drawn, so that the terminal is raw and a key may come.
    bool banner_shown() {
        return session.wait_until(
            [&] { return session.row(21).find("CHERCHEZ VOTRE JOUR") != std::string::npos; });
    }
    // The banner's key pressed: the year entry waits on row 1, cursor shown.
    bool at_year_prompt() {
        if (!banner_shown()) return false;
        session.type(" ");
        return session.wait_for_row(1, "ann\u00E9e?") && cursor_at(1, 8) &&
               session.wait_until([&] { return session.screen().cursor_visible(); });
    }
    // Esc typed on the entry: the line erased, the cursor back after "? ".
    // Not typed on an empty entry, where nothing would show that the Esc
    // has been taken before the next key could make it an Alt key.
    bool erase_entry(int row = 1) {
        const VTermScreen& screen = session.screen();
        if (screen.cursor_row() == row && screen.cursor_column() == 8) return true;
        session.type("\x1b");
        return cursor_at(row, 8);
    }
    // A whole question answered: 25 December 1999 was a Saturday.
    bool answer_a_question() {
        session.type("1999\r12\r25\r");
        return session.wait_for_row(4, "samedi") &&
               session.wait_until([&] { return session.row(10) == "OUI (1) , NON (2) ?"; });
    }

    PtySession session;
};

}  // namespace velorim::testing
