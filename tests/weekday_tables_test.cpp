// SPDX-License-Identifier: MIT
// The calendar tables against an independent calendar: std::chrono's civil
// calendar gives the weekday of every date from 1880 to 2036, and a day past
// the end of a short month is counted on from the first of the month.
#include "weekday/weekday_tables.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

namespace velorim::testing {
namespace {

namespace chr = std::chrono;

constexpr int FIRST_YEAR = 1880;
constexpr int LAST_YEAR = 2036;

// Sunday first, as std::chrono::weekday::c_encoding counts.
constexpr std::array<Text, 7> FRENCH_DAYS{"dimanche", "lundi",    "mardi", "mercredi",
                                          "jeudi",    "vendredi", "samedi"};

Text chrono_weekday(int year, int month, int day) {
    const chr::sys_days first{chr::year{year} / chr::month{static_cast<unsigned>(month)} / 1};
    return FRENCH_DAYS[chr::weekday{first + chr::days{day - 1}}.c_encoding()];
}

Real real(int whole) { return static_cast<Real>(whole); }

TEST(CalendarGroups, EveryYearOfTheRangeStandsInExactlyOneGroup) {
    for (int year = FIRST_YEAR; year <= LAST_YEAR; ++year) {
        int groups_listing = 0;
        for (const CalendarGroup& group : CALENDAR_GROUP_TABLE)
            for (const int listed : group.years) groups_listing += listed == year;
        EXPECT_EQ(groups_listing, 1) << year;
        EXPECT_TRUE(find_calendar_group(real(year))) << year;
    }
}

TEST(CalendarGroups, EveryDateAgreesWithTheCivilCalendar) {
    for (int year = FIRST_YEAR; year <= LAST_YEAR; ++year) {
        const std::optional<int> group = find_calendar_group(real(year));
        ASSERT_TRUE(group) << year;
        for (int month = 1; month <= 12; ++month) {
            const std::optional<MonthOffset> offset = month_offset(*group, real(month));
            ASSERT_TRUE(offset) << year << "-" << month;
            for (int day = 1; day <= 31; ++day) {
                const std::optional<Text> name = weekday_for_day(real(day), *offset);
                ASSERT_TRUE(name) << year << "-" << month << "-" << day;
                EXPECT_EQ(*name, chrono_weekday(year, month, day)) << year << "-" << month << "-" << day;
            }
        }
    }
}

TEST(CalendarGroups, GroupOfAYearIsTheListedOne) {
    struct Case {
        Real year;
        int group;
    };
    for (const Case c : {Case{1880, 13}, Case{2036, 14}, Case{1999, 2}, Case{2000, 12}, Case{1900, 9},
                         Case{2017, 8}, Case{2024, 11}})
        EXPECT_EQ(find_calendar_group(c.year), c.group) << c.year;
}

TEST(CalendarGroups, YearsThatMatchNoListedYearHaveNoGroup) {
    for (const Real year : {1880.25F, 1990.5F, 2035.999F, 1879.0F, 2037.0F, 0.0F, -1999.0F})
        EXPECT_FALSE(find_calendar_group(year)) << year;
}

TEST(MonthOffsets, OnlyTheWholeMonthsOneToTwelveHaveAnOffset) {
    for (int group = 1; group <= CALENDAR_GROUPS; ++group) {
        for (const Real month : {2.5F, 0.0F, 13.0F, -1.0F, 0.999F, 12.001F})
            EXPECT_FALSE(month_offset(group, month)) << group << " " << month;
        EXPECT_TRUE(month_offset(group, 12.0F));
    }
    EXPECT_EQ(month_offset(12, 1.0F), 6);  // 1 January 2000, a Saturday
    EXPECT_EQ(month_offset(14, 12.0F), 1);
}

struct DayCase {
    Real day;
    MonthOffset offset;
    std::optional<Text> name;
};

void PrintTo(const DayCase& c, std::ostream* out) { *out << c.day << " + " << int{c.offset}; }

class DaySums : public ::testing::TestWithParam<DayCase> {};

TEST_P(DaySums, NameTheClassOfTheSumOrNothing) {
    const DayCase& c = GetParam();
    EXPECT_EQ(weekday_for_day(c.day, c.offset), c.name) << c.day << " + " << int{c.offset};
}

INSTANTIATE_TEST_SUITE_P(
    Edges, DaySums,
    ::testing::Values(DayCase{1, 4, "jeudi"},        // 1 January 1880, 1 March 1900
                      DayCase{29, 4, "jeudi"},       // 29 February 1900 is 1 March 1900
                      DayCase{31, 1, "mercredi"},    // 31 December 2036; 31 April 2024 is 1 May
                      DayCase{0, 3, "mardi"},        // day 0 is still answered
                      DayCase{-2, 6, "mercredi"},    // so is a negative day while the sum is 1 or more
                      DayCase{32, 0, "mercredi"},    // and a day past 31
                      DayCase{31, 6, "lundi"},       // the largest sum, 37
                      DayCase{0, 0, std::nullopt},   // sum 0
                      DayCase{32, 6, std::nullopt},  // sum 38
                      DayCase{1.5F, 0, std::nullopt}, DayCase{25.5F, 3, std::nullopt},
                      DayCase{1E30F, 0, std::nullopt},
                      // The sum is rounded to a Real: 0.99999994 + 6 is 7 in single precision.
                      DayCase{0.99999994F, 6, "samedi"}, DayCase{0.99999994F, 0, std::nullopt}));

}  // namespace
}  // namespace velorim::testing
