// SPDX-License-Identifier: MIT
// A terminal emulator for tests: libvterm in UTF-8 mode, fed with bytes, read
// back as rows of text, a cursor and the terminal state that bytes may have
// changed (colours and attributes, title, modes, bells, replies, lines
// pushed off the top).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velorim::testing {

class VTermScreen {
public:
    VTermScreen(int rows, int cols);
    ~VTermScreen();
    VTermScreen(const VTermScreen&) = delete;
    VTermScreen& operator=(const VTermScreen&) = delete;

    void feed(std::string_view bytes);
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
