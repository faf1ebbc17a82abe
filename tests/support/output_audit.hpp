// SPDX-License-Identifier: MIT
// Checks on what a program sent to its terminal, for tests that type hostile
// bytes at it.
//
// The program's output may hold only glyphs (valid UTF-8 without C0 or C1
// control characters), BS, CR and LF, and the renderer's own control
// sequences: ESC M (reverse index) and CSI sequences whose parameters are
// digits and ';' with a final among H A B C D G J K b r m, or the two private
// modes ?25 and ?7 set and reset; and what the terminal's setup and restore
// put right: SI, ESC ( B, ESC =, ESC >, CSI 4 l and CSI ? 6 l. Anything else there could only be typed
// bytes passed through raw. CAN is the one addition allowed where a signal
// ends the program (it cuts a drawing sequence short before the restore).
#pragma once

#include <string>
#include <string_view>

#include "support/vterm_screen.hpp"

namespace velorim::testing {

// Where the output first holds something else than the above, with the bytes
// there in hex; empty when it holds nothing else.
std::string foreign_output(std::string_view output, bool cancel_allowed = false);

// The terminal state that bytes changed beyond the program's own modes: the
// title, the icon name, colours, attributes, other modes, strings (OSC, DCS),
// bells and replies. Empty when none changed.
std::string terminal_state_changes(const VTermScreen& screen);

}  // namespace velorim::testing
