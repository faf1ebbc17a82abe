// SPDX-License-Identifier: MIT
// velorim ANNÉE MOIS JOUR: the weekday of one date, without the dialogue.
// Each argument is read as the dialogue reads a typed line (the number at its
// start, the rest ignored, 0 without one) and goes through the dialogue's
// steps in their order: the year's range and group, the month, the day. What
// the dialogue would answer otherwise is a refusal here, on standard error,
// in the dialogue's words: the refusal of a year, "Je ne peux pas trouver ce
// jour" for a month that is none of 1 to 12 (which the dialogue asks again)
// and for a day without a weekday, and the report of a number too large to be
// stored, whose position is that of the dialogue's question for it.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace velorim {

inline constexpr int EXIT_REFUSED = 1;  // the date gets no weekday

struct OneShotAnswer {
    int status = 0;      // 0, EXIT_REFUSED, or the run-time error's number
    std::string output;  // for standard output: the weekday name and a line feed
    std::string error;   // for standard error: the refusal or the report
};

// date: the year, the month and the day as written on the command line.
OneShotAnswer answer_date(const std::array<std::string_view, 3>& date);

}  // namespace velorim
