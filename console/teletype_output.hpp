// SPDX-License-Identifier: MIT
// The display for a terminal that can only print (TERM=dumb: Emacs' shell, a
// serial line, a screen reader's dumb mode): the screens as a teletype would
// print them, with no control sequence but BS, LF and FF.
//
// After every console operation what the screen logged since the last one
// is printed at once (TextScreen::damage_since), so that a prompt is on the paper while
// the program waits for a key: the text as it is written, a line end as LF,
// typed characters as they are echoed, an erase (back, blank, back) as BS SP
// BS. Going back across a row end cannot be done on paper: the line is ended
// and the row is printed again up to the cursor, so that the entry shows
// whole. A clear prints the line holding a form feed that stands between the
// pages of the plain display. A scroll moves nothing: the paper scrolls by
// itself.
#pragma once

#include <cstdint>
#include <string>

#include "console/output.hpp"

namespace velorim {

class TeletypeOutput final : public PrintedOutput {
public:
    using PrintedOutput::PrintedOutput;

    void follow(const TextScreen& screen) override;
    void finish(const TextScreen& last, bool /*drawn*/) override { follow(last); }

private:
    // Where the print head stands, as a cell of the last screen; column 81
    // is past the row's last cell, before the line end.
    struct Head {
        int row = 1;
        int column = 1;
    };

    void move_to(const TextScreen& screen, int row, int column);
    void print_cell(const TextScreen& screen, int row, int column);

    std::uint64_t changes_seen_ = 0;  // the screen's change log read up to here
    Head head_;
    bool printed_ = false;  // something is on the paper
    std::string out_;
};

}  // namespace velorim
