// SPDX-License-Identifier: MIT
// The part of a question cycle that follows an accepted year: the year's
// calendar group, the month and its offset, the day and the weekday name.
// Each lookup is made as soon as its number is known.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "number/real.hpp"

namespace velorim {

// Where an entry's overflow is reported ("Error 6 at pgm-ctr: <position>").
inline constexpr std::uint32_t MONTH_ENTRY_POSITION = 2;
inline constexpr std::uint32_t DAY_ENTRY_POSITION = 3;

inline constexpr Text MONTH_PROMPT = "mois";
inline constexpr Text DAY_PROMPT = "jour";
// Shown in place of a name when day + offset is none of 1 to 37.
inline constexpr Text NO_WEEKDAY = "Je ne peux pas trouver ce jour";

// For a year in range: asks the month (again, on the next row, until it is
// one of 1 to 12) and the day, and shows the weekday name as a Line. A year
// that is in no calendar group (one with a fraction) is refused as an
// out-of-range year is. Returns to the dialogue's closing question.
void answer_weekday(Console& console, Real year);

}  // namespace velorim
