// SPDX-License-Identifier: MIT
// The same frames drawn by ncurses (ncursesw) on a pseudo-terminal of their
// size, with TERM=xterm-256color: for each frame the whole screen is written
// into stdscr, the cursor placed and shown or hidden as in the frame, then
// one doupdate. What ncurses sends at newterm and at endwin is kept apart.
#pragma once

#include <string>
#include <vector>

#include "frame.hpp"

namespace velorim::bench {

struct NcursesRun {
    std::string start;                // newterm and the modes
    std::vector<std::string> frames;  // the bytes of each frame
    std::string end;                  // endwin
};

NcursesRun draw_with_ncurses(const std::vector<Frame>& frames);

}  // namespace velorim::bench
