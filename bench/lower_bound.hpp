// SPDX-License-Identifier: MIT
// A lower bound on the bytes that bring a terminal from one frame to the
// next: the UTF-8 bytes of every cell that changed, a run of one repeated
// character counted as the character and a repeat (REP, CSI n b), the
// shortest cursor move between runs of changed cells (or the rewriting of the
// cells between them when that is shorter), a scroll of the window by k rows
// as one sequence (SU, CSI k S) when it leaves less to write, a change of the
// cursor's visibility as one sequence (DECTCEM, 6 bytes), and the move that
// leaves a shown cursor where the frame has it. Runs are taken from the top
// left to the bottom right. The terminal starts blank, its cursor shown at
// the top left. Without `repeat` (a terminal without REP) every character
// of a run is counted.
#pragma once

#include <cstddef>
#include <vector>

#include "frame.hpp"

namespace velorim::bench {

std::vector<std::size_t> lower_bound_bytes(const std::vector<Frame>& frames, bool repeat = true);

}  // namespace velorim::bench
