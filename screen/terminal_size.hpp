// SPDX-License-Identifier: MIT
// The size of the terminal the screen is drawn on, in character cells: what
// the tty reports and what the renderer fits the 80 x 25 screen into.
#pragma once

namespace velorim {

struct TerminalSize {
    int rows = 25;
    int columns = 80;
};

}  // namespace velorim
