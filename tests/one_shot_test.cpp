// SPDX-License-Identifier: MIT
// The weekday of a date given on the command line: the dialogue's numbers,
// its lookups in its order, its refusals and its report, each with its status.
#include "weekday/one_shot.hpp"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>

#include "support/case_name.hpp"

namespace velorim::testing {
namespace {

// Checks the function that turns three texts into a weekday or a refusal. Each row of one table
// goes through answer_date, and status, output and error are compared exactly, final newline
// included. In the rows, status 0 comes with a weekday and no error, 1 with one of the two French
// sentences, and 6 with an overflow message ending in the position, 1 to 3, of the text that was
// too large.
const std::string YEAR_REFUSED =
    "Je ne peux vous donner le jour car l' ann\u00E9e doit \u00EAtre comprise entre 1880 et 2036\n";
const std::string NO_DAY = "Je ne peux pas trouver ce jour\n";

struct Date {
    const char* name;
    // Year, month and day in that order. The views point into string literals, so copies of a row
    // stay valid.
    std::array<std::string_view, 3> date;
    int status;
    std::string output;  // the weekday, when status is 0
    std::string error;   // otherwise
};

void PrintTo(const Date& row, std::ostream* out) { *out << row.name; }

class OneShot : public ::testing::TestWithParam<Date> {};

TEST_P(OneShot, AnswersAsTheDialogueWould) {
    const OneShotAnswer answer = answer_date(GetParam().date);
    EXPECT_EQ(answer.status, GetParam().status);
    EXPECT_EQ(answer.output, GetParam().output);
    EXPECT_EQ(answer.error, GetParam().error);
}

// &H7CF is 1999 and 1.2E1 is 12, and in the row with blanks the comma ends 12,5 at 12, so both
// rows give the samedi of christmas_1999. February 32 of 2001 counts on to March 4, a Sunday.
// 3.4028234E38 still fits a single and is refused as a day with status 1, while 1E39 does not fit
// and gives 6.
INSTANTIATE_TEST_SUITE_P(
    Dates, OneShot,
    ::testing::Values(
        Date{"christmas_1999", {"1999", "12", "25"}, 0, "samedi\n", ""},
        Date{"first_day", {"1880", "1", "1"}, 0, "jeudi\n", ""},
        Date{"last_day", {"2036", "12", "31"}, 0, "mercredi\n", ""},
        Date{"day_past_the_month_s_end", {"2001", "2", "32"}, 0, "dimanche\n", ""},
        Date{"feb_29_of_a_common_year", {"1900", "2", "29"}, 0, "jeudi\n", ""},
        Date{"radix_and_exponent", {"&H7CF", "1.2E1", "25"}, 0, "samedi\n", ""},
        Date{"blanks_and_text_after", {" 1999x", "\t12,5", "25 d\u00E9cembre"}, 0, "samedi\n", ""},
        Date{"year_too_late", {"2037", "1", "1"}, 1, "", YEAR_REFUSED},
        Date{"year_too_early", {"1879", "12", "31"}, 1, "", YEAR_REFUSED},
        Date{"year_with_a_fraction", {"1880.25", "1", "1"}, 1, "", YEAR_REFUSED},
        Date{"year_without_a_number", {"an", "1", "1"}, 1, "", YEAR_REFUSED},
        Date{"year_refused_before_the_month_is_read", {"2037", "1E40", "1"}, 1, "", YEAR_REFUSED},
        Date{"month_none_of_the_twelve", {"1999", "13", "1"}, 1, "", NO_DAY},
        Date{"month_zero", {"1999", "", "1"}, 1, "", NO_DAY},
        Date{"day_without_a_weekday", {"1999", "12", "40"}, 1, "", NO_DAY},
        Date{"day_with_a_fraction", {"1999", "12", "2.5"}, 1, "", NO_DAY},
        Date{"year_too_large", {"1E40", "1", "1"}, 6, "", "Error 6 at pgm-ctr: 1\n"},
        Date{"month_too_large", {"1999", "1E39", "1"}, 6, "", "Error 6 at pgm-ctr: 2\n"},
        Date{"day_too_large", {"1999", "12", "-4E38"}, 6, "", "Error 6 at pgm-ctr: 3\n"},
        Date{"day_largest_single_is_no_error", {"1999", "12", "3.4028234E38"}, 1, "", NO_DAY}),
    CaseName{});

}  // namespace
}  // namespace velorim::testing
