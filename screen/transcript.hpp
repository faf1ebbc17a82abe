// SPDX-License-Identifier: MIT
// What a screen reader hears of the screen: the lines the program wrote
// between two waits for a key, in order, each once, in UTF-8.
//
// A display follows every operation on the screen (the transcript reads the
// screen's change log since it last looked) and, when the program
// begins to wait for a key (or ends), takes the lines heard since the last
// wait. What is typed is not heard again: the reader echoes typed keys
// itself. So the row the cursor stood on at the last wait (the entry's row)
// and the rows that an entry wraps onto are left out until a line end takes
// the cursor below them, at column 1 with no wrap pending, which no echo
// does; from that row on, every row the cursor leaves is heard as a whole,
// and at the wait the cursor's row up to the cursor (the prompt). A clear
// starts the hearing again from row 1; a scroll moves the rows up with the
// text. Blank rows say nothing and are left out.
#pragma once

#include <cstdint>
#include <string>

#include "screen/text_screen.hpp"

namespace velorim {

class Transcript {
public:
    // After every operation on the screen.
    void follow(const TextScreen& screen);

    // When the wait for a key begins, or at the end: the lines written since
    // the last wait, each ended by '\n'. Valid until the next call.
    const std::string& take(const TextScreen& screen);

private:
    void hear_rows(const TextScreen& screen, int last_row);

    std::uint64_t changes_seen_ = 0;  // the screen's change log read up to here
    int entry_row_ = 0;               // the cursor's row at the last wait; 0: gone
    int from_row_ = 1;                // the first row not yet heard after a line end; 0: none yet
    std::string heard_;
    std::string taken_;
};

}  // namespace velorim
