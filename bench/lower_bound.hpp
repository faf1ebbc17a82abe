// SPDX-License-Identifier: MIT
// A lower bound on the bytes that bring a terminal from one frame to the
// next, below which no program's frame can go, whatever mix it uses of the
// ways the renderer itself has: writing cells (REP where allowed), cursor
// moves (LF, CR, BS, CUU, CUD, CUF, CUB, CHA, CUP, RI, or rewriting the cells
// between), erasing (EL, ED), scrolling (SU, line feeds in a scroll region)
// and the cursor's visibility (DECTCEM). Each byte a program sends is
// counted in one term at most:
// - every changed cell that is to show a glyph is written: its UTF-8 bytes;
//   with REP, a stretch of one ASCII character costs at least the least of
//   its changed cells and 3 (a REP alone is 3 bytes or more);
// - the cells written form groups of neighbours on a row; reaching the next
//   group costs at least 1 byte (autowrap is off: a new row is always a
//   move), unless a changed blank lies between (whatever blanks it pays
//   below) or, with REP, the stretch of one character goes on between them;
//   reaching the first group, when the cursor is known and elsewhere, and
//   leaving a shown cursor where the frame has it also cost 1 byte each;
// - the changed cells that are to become blank cost at least the least of
//   their number and 3 (spaces, or one erase);
// - a scroll of the window by k rows, when it leaves less to do, at least
//   the least of k and 3 (line feeds, or SU);
// - a change of the cursor's visibility, 6 bytes.
// The terminal starts blank, its cursor shown at the top left. Without
// `repeat` (a terminal without REP) no stretch is shortened.
#pragma once

#include <cstddef>
#include <vector>

#include "frame.hpp"

namespace velorim::bench {

std::vector<std::size_t> lower_bound_bytes(const std::vector<Frame>& frames, bool repeat = true);

}  // namespace velorim::bench
