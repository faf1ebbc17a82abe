// SPDX-License-Identifier: MIT
// A terminal emulator for tests: libvterm, in UTF-8 mode or as a Latin-1
// terminal, fed with bytes, read
// back as rows of text, a cursor and the terminal state that bytes may have
// changed (colours and attributes, title, modes, bells, replies, lines
// pushed off the top).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velorim::testing {

// The character set the emulated terminal is in.
enum class TerminalCharset : std::uint8_t {
    utf8,
    // An ISO-8859-1 terminal, not in UTF-8 mode: bytes A0h to FFh are the
    // Latin-1 glyphs, and 80h to 9Fh are C1 controls (9Bh CSI, 9Dh OSC...).
    latin1,
};

// The keypad keys that press_keypad knows.
enum class KeypadKey : std::uint8_t {
    digit_0,
    digit_1,
    digit_9,
    enter,
    plus,
    minus,
    multiply,
    divide,
    period
};

class VTermScreen {
public:
    VTermScreen(int rows, int cols, TerminalCharset charset = TerminalCharset::utf8);
    ~VTermScreen();
    VTermScreen(const VTermScreen&) = delete;
    VTermScreen& operator=(const VTermScreen&) = delete;

    void feed(std::string_view bytes);
    // The bytes the terminal sends for a keypad key, in the keypad mode the
    // program's bytes have set (DECKPAM / DECKPNM).
    std::string press_keypad(KeypadKey key);
    void resize(int rows, int cols);

    int rows() const;
    int columns() const;
    // Row r (from 1) as UTF-8, trailing blanks cut; an empty cell reads as a
    // blank.
    std::string row(int r) const;
    // Cursor position, from 1.
    int cursor_row() const;
    int cursor_column() const;
    bool cursor_visible() const;

    // What no cell content should ever change.
    bool all_default_colours() const;
    bool all_plain_attributes() const;  // no bold, underline, reverse...
    bool title_set() const;
    bool icon_name_set() const;
    int bells() const;
    int lines_scrolled_off() const;      // rows pushed into the scrollback
    const std::string& replies() const;  // bytes the terminal answered with
    // Every set/reset mode sequence seen, as leader, parameters and final
    // byte: "?25l", "?7h", "4h".
    const std::vector<std::string>& modes_seen() const;
    int strings_seen() const;  // OSC, DCS and the like

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velorim::testing
