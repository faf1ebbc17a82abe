// SPDX-License-Identifier: MIT
// The output for when standard output is not a terminal (a pipe, a file): no
// control sequence at all, only the screens as plain text, UTF-8 or the
// locale's 8-bit set. A screen is written when it has been cleared (the rows
// the clear blanked, as the screen keeps them) and the last one at the end:
// its rows from the first to the last one that is not blank, each without
// its trailing blanks and ended by a line feed. A line holding a form feed
// stands between two written screens; a blank screen writes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "console/output.hpp"

namespace velorim {

class PlainPages final : public PrintedOutput {
public:
    using PrintedOutput::PrintedOutput;

    void follow(const TextScreen& screen) override;
    void finish(const TextScreen& last, bool /*drawn*/) override { write_page(&last.row(1)); }

private:
    // rows: the SCREEN_ROWS rows of a page.
    void write_page(const TextScreen::Row* rows);

    std::uint64_t clears_seen_ = 0;
    std::string text_;  // kept from page to page: nothing is allocated per question
    bool written_ = false;
};

}  // namespace velorim
