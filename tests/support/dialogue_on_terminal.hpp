// SPDX-License-Identifier: MIT
// What the end-to-end runs of the dialogue cases share, whatever runs the
// program (velorim itself, or velorim.exe under Wine): the bytes a terminal
// sends for a case's keys, the case's rows on the emulator's screen, and the
// plain text that a run from a pipe leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "screen/cp437.hpp"
#include "support/dialogue_case.hpp"
#include "support/pty_session.hpp"
#include "support/terminal_checks.hpp"

namespace velorim::testing {

inline constexpr int ROWS = 25;

// What xterm sends for the keys that give no character.
struct NamedKeyBytes {
    std::uint8_t scan;
    std::string_view bytes;
};

inline constexpr NamedKeyBytes NAMED_KEY_BYTES[] = {
    {0x3B, "\x1bOP"}, {0x44, "\x1b[21~"}, {0x48, "\x1b[A"}, {0x4B, "\x1b[D"}, {0x53, "\x1b[3~"},
};

// The bytes a terminal sends for one key: ASCII as itself (Backspace as
// DEL), other codes as the UTF-8 of their glyph, keys without a character as
// their escape sequence.
inline std::string terminal_bytes(KeyStroke key) {
    if (key.code == 0x08) return "\x7f";
    if (key.code != 0 && key.code < 0x80) return std::string(1, static_cast<char>(key.code));
    if (key.code != 0) return std::string(glyph_utf8(key.code));
    for (const NamedKeyBytes& named : NAMED_KEY_BYTES)
        if (named.scan == key.scan) return std::string(named.bytes);
    throw std::invalid_argument("no terminal sends the key with scan " + std::to_string(key.scan));
}

inline std::string terminal_bytes(const std::vector<KeyStroke>& keys) {
    std::string bytes;
    for (const KeyStroke key : keys) bytes += terminal_bytes(key);
    return bytes;
}

// The case's rows, then blank rows down to row 25.
inline std::vector<std::string> expected_rows(const DialogueCase& c) {
    std::vector<std::string> rows = c.screen;
    rows.resize(ROWS);
    return rows;
}

inline void expect_rows(PtySession& session, const std::vector<std::string>& expected) {
    for (int r = 1; r <= ROWS; ++r)
        EXPECT_EQ(trimmed(session.row(r)), expected[static_cast<std::size_t>(r - 1)]) << "row " << r;
}

inline bool cursor_at(PtySession& session, const DialogueCase& c) {
    return !c.cursor_row || (session.screen().cursor_row() == *c.cursor_row &&
                             session.screen().cursor_column() == c.cursor_column.value_or(0));
}

// The case's screen and cursor are shown (waiting up to the deadline).
inline bool shows_case(PtySession& session, const DialogueCase& c) {
    const std::vector<std::string> expected = expected_rows(c);
    return session.wait_until([&] { return shown_rows(session, ROWS) == expected && cursor_at(session, c); });
}

// A case that waits: its screen and cursor shown, and the program still
// waiting for a key.
inline void expect_waiting_on_case(PtySession& session, const DialogueCase& c) {
    const bool shown = shows_case(session, c);
    expect_rows(session, expected_rows(c));
    ASSERT_TRUE(shown) << "cursor at " << session.screen().cursor_row() << ","
                       << session.screen().cursor_column();
    if (c.cursor_visible) {
        EXPECT_EQ(session.screen().cursor_visible(), *c.cursor_visible);
    }
    EXPECT_FALSE(session.wait_for_end(std::chrono::milliseconds(0))) << "the program waits for a key";
}

// A case that ends: its exit status, its last screen and cursor, and the
// cursor shown again.
inline void expect_ended_on_case(PtySession& session, const DialogueCase& c) {
    const std::optional<ProcessEnd> end = session.wait_for_end();
    ASSERT_TRUE(end.has_value()) << session.output();
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->status, c.status.value_or(-1));
    expect_rows(session, expected_rows(c));
    if (c.cursor_row) {
        EXPECT_EQ(session.screen().cursor_row(), *c.cursor_row);
        EXPECT_EQ(session.screen().cursor_column(), c.cursor_column.value_or(0));
    }
    EXPECT_TRUE(session.screen().cursor_visible()) << "the start cursor comes back at the end";
}

// printf's format for these bytes, each as an octal escape.
inline std::string printf_format(std::string_view bytes) {
    std::string format;
    for (const char byte : bytes) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\%03o",
                      static_cast<unsigned>(static_cast<unsigned char>(byte)));
        format += escape;
    }
    return format;
}

// The last screen of a plain-text run: what follows the last form-feed line.
inline std::vector<std::string> last_screen(const std::string& output) {
    const std::size_t form_feed = output.rfind("\f\n");
    std::istringstream text(output.substr(form_feed == std::string::npos ? 0 : form_feed + 2));
    std::vector<std::string> rows;
    for (std::string row; std::getline(text, row);) rows.push_back(row);
    return rows;
}

}  // namespace velorim::testing
