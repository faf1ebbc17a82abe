// SPDX-License-Identifier: MIT
// Checks shared by the end-to-end tests on a pseudo-terminal: the terminal's
// modes (raw while the program runs, as found once it has ended), the autowrap
// mode the emulator was last switched to, and rows compared without their
// trailing blanks.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <vector>

#include "support/pty_session.hpp"
#include "support/text_rows.hpp"

namespace velorim::testing {

inline void expect_same_modes(const termios& actual, const termios& expected) {
    EXPECT_EQ(actual.c_iflag, expected.c_iflag);
    EXPECT_EQ(actual.c_oflag, expected.c_oflag);
    EXPECT_EQ(actual.c_cflag, expected.c_cflag);
    EXPECT_EQ(actual.c_lflag, expected.c_lflag);
    for (std::size_t i = 0; i < NCCS; ++i) EXPECT_EQ(actual.c_cc[i], expected.c_cc[i]) << "c_cc[" << i << "]";
    EXPECT_EQ(cfgetispeed(&actual), cfgetispeed(&expected));
    EXPECT_EQ(cfgetospeed(&actual), cfgetospeed(&expected));
}

inline void expect_raw_modes(const termios& modes) {
    EXPECT_EQ(modes.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(modes.c_iflag & (ICRNL | INLCR | IXON), 0u);
}

// The autowrap mode the emulator was last switched to (DECAWM, CSI ?7h/l);
// on when nothing switched it.
inline bool autowrap_on(PtySession& session) {
    const std::vector<std::string>& modes = session.screen().modes_seen();
    for (auto mode = modes.rbegin(); mode != modes.rend(); ++mode) {
        if (*mode == "?7h") return true;
        if (*mode == "?7l") return false;
    }
    return true;
}

// Rows 1 to `rows` of the emulator's screen, trailing blanks cut.
inline std::vector<std::string> shown_rows(PtySession& session, int rows) {
    std::vector<std::string> screen;
    for (int r = 1; r <= rows; ++r) screen.push_back(trimmed(session.row(r)));
    return screen;
}

// The rows shown from the top, before the session's wait runs out.
inline bool shows(PtySession& session, const std::vector<std::string>& rows) {
    return session.wait_until([&] { return shown_rows(session, static_cast<int>(rows.size())) == rows; });
}

}  // namespace velorim::testing
