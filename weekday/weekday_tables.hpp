// SPDX-License-Identifier: MIT
// The calendar tables that turn a year, a month and a day into a French
// weekday name, without any date formula: three lookups in constant data.
//
// The year selects one of fourteen calendar groups (years sharing the weekday
// of 1 January and the kind of year); the group and the month give the month
// offset, the weekday of the first of that month (Sunday = 0); the day plus
// that offset, the day sum, selects the name by its class. Every lookup is an
// exact equality test of the Real as entered against whole numbers: a year,
// month or day with a fraction matches nothing, and nothing is truncated.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "number/real.hpp"
#include "screen/text_screen.hpp"

namespace velorim {

// The weekday of the first day of a month, Sunday = 0 to Saturday = 6.
using MonthOffset = std::uint8_t;

inline constexpr int MONTHS = 12;
inline constexpr int CALENDAR_GROUPS = 14;

struct CalendarGroup {
    std::span<const int> years;               // its years from 1880 to 2036
    std::array<MonthOffset, MONTHS> offsets;  // January to December
};

// A weekday name and the day sums that give it.
struct WeekdayName {
    Text name;
    std::span<const int> day_sums;
};

// The groups in the order in which they are tested: group n is element n - 1.
extern const std::array<CalendarGroup, CALENDAR_GROUPS> CALENDAR_GROUP_TABLE;
// The seven classes of day sums, Sunday first.
extern const std::array<WeekdayName, 7> WEEKDAY_NAMES;

// The group number, 1 to 14, of the first group listing this year.
std::optional<int> find_calendar_group(Real year);

// The offset of the month equal to one of 1 to 12 in group 1 to 14.
std::optional<MonthOffset> month_offset(int group, Real month);

// The name of the class holding day + offset (a Real sum) among 1 to 37.
std::optional<Text> weekday_for_day(Real day, MonthOffset offset);

}  // namespace velorim
