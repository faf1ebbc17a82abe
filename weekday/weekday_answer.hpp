// SPDX-License-Identifier: MIT
// The part of a question cycle that follows an accepted year: the year's
// calendar group, the month and its offset, the day and the weekday name.
// Each lookup is made as soon as its number is known. The entries are asked
// here; what they lead to is returned for the dialogue to show.
#pragma once

#include <optional>

#include "console/console.hpp"
#include "number/real.hpp"

namespace velorim {

// For a year in range: asks the month (again, on the next row, until it is
// one of 1 to 12) and the day, and returns the line to show: the weekday name,
// or NO_WEEKDAY when day + offset gives none. A year that is in no calendar
// group (one with a fraction) asks nothing and returns no line: it is refused
// as an out-of-range year is.
std::optional<Text> answer_weekday(Console& console, Real year);

}  // namespace velorim
