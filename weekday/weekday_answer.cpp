// SPDX-License-Identifier: MIT
// answer_weekday: group, month offset, day sum, name, as three table lookups.
#include "weekday/weekday_answer.hpp"

#include "console/numeric_entry.hpp"
#include "weekday/texts.hpp"
#include "weekday/weekday_tables.hpp"

namespace velorim {
namespace {

// A month that is none of 1 to 12 is asked again, with the same group.
MonthOffset ask_month_offset(Console& console, int group) {
    for (;;) {
        const Real month = input_number(console, MONTH_PROMPT, MONTH_ENTRY_POSITION);
        if (const std::optional<MonthOffset> offset = month_offset(group, month)) return *offset;
    }
}

}  // namespace

std::optional<Text> answer_weekday(Console& console, Real year) {
    const std::optional<int> group = find_calendar_group(year);
    if (!group) return std::nullopt;
    const MonthOffset offset = ask_month_offset(console, *group);
    const Real day = input_number(console, DAY_PROMPT, DAY_ENTRY_POSITION);
    return weekday_for_day(day, offset).value_or(NO_WEEKDAY);
}

}  // namespace velorim
