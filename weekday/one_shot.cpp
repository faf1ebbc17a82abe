// SPDX-License-Identifier: MIT
// answer_date: the dialogue's lookups on three written numbers.
#include "weekday/one_shot.hpp"

#include <cstdint>
#include <optional>

#include "console/console.hpp"
#include "number/number_reader.hpp"
#include "screen/cp437.hpp"
#include "weekday/dialogue.hpp"
#include "weekday/texts.hpp"
#include "weekday/weekday_tables.hpp"

namespace velorim {
namespace {

// Answers a date in one pass, without a console: each argument is turned into a number and looked
// up before the next one is read, and the first failure returns at once. An unlisted year is
// therefore refused even if the month would overflow. Names and refusals are code page 437 texts
// that utf8_line converts; its cast keeps codes above 127 from going negative where char is
// signed.
std::string utf8_line(Text text) {
    std::string line;
    for (const char code : text) line += glyph_utf8(static_cast<std::uint8_t>(code));
    return line + "\n";
}

OneShotAnswer refused(std::string text) { return OneShotAnswer{EXIT_REFUSED, "", std::move(text)}; }

// The argument's number, or the report of error 6 at position.
struct Number {
    std::optional<Real> value;
    std::uint32_t position;
};

Number read(std::string_view argument, std::uint32_t position) {
    // The end position is dropped, so text after the number is not checked.
    std::size_t read_position = 0;
    return Number{to_real(parse_number(argument, read_position)), position};
}

OneShotAnswer overflow(const Number& number) {
    return OneShotAnswer{ERROR_OVERFLOW, "", error_report(ERROR_OVERFLOW, number.position) + "\n"};
}

}  // namespace

OneShotAnswer answer_date(const std::array<std::string_view, 3>& date) {
    const Number year = read(date[0], YEAR_ENTRY_POSITION);
    if (!year.value) return overflow(year);
    // 1999.5 passes the range but equals no listed year, so it gets the same refusal as 1879.
    const std::optional<int> group =
        year_in_range(*year.value) ? find_calendar_group(*year.value) : std::nullopt;
    if (!group) return refused(utf8_line(std::string(texts::REFUSAL) + std::string(texts::RANGE)));
    const Number month = read(date[1], MONTH_ENTRY_POSITION);
    if (!month.value) return overflow(month);
    const std::optional<MonthOffset> offset = month_offset(*group, *month.value);
    if (!offset) return refused(utf8_line(NO_WEEKDAY));
    const Number day = read(date[2], DAY_ENTRY_POSITION);
    if (!day.value) return overflow(day);
    // For 1999 12 25, group 2 gives December the offset 3, and 25 + 3 = 28 is a Saturday sum.
    const std::optional<Text> name = weekday_for_day(*day.value, *offset);
    if (!name) return refused(utf8_line(NO_WEEKDAY));
    return OneShotAnswer{0, utf8_line(*name), ""};
}

}  // namespace velorim
