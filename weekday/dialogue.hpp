// SPDX-License-Identifier: MIT
// The frame of the program's behaviour: the banner and its key wait, the
// question cycle that starts with the year, the refusal of a year outside
// 1880 to 2036, and the closing question that starts a new cycle on 1, ends
// the program on 2 and reminds on anything else. Its texts are in texts.hpp.
#pragma once

#include "console/console.hpp"
#include "number/real.hpp"

namespace velorim {

inline constexpr int YEAR_MIN = 1880;
inline constexpr int YEAR_MAX = 2036;

// Runs the dialogue until the program ends: by the choice 2 (end_program) or
// by a run-time error report; both throw ProgramEnd, so this never returns.
[[noreturn]] void run_dialogue(Console& console);

// True for YEAR_MIN <= year <= YEAR_MAX, tested on the Real as entered.
bool year_in_range(Real year);

}  // namespace velorim
