// SPDX-License-Identifier: MIT
// The whole dialogue run in-process on a scripted console: each case under
// tests/dialogue/ gives the keys and the screen, cursor and exit status that
// the run must leave; a few more cases below are small tables in code.
#include "weekday/dialogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "screen/cp437.hpp"
#include "support/case_name.hpp"
#include "support/dialogue_case.hpp"
#include "support/scripted_console.hpp"

namespace velorim::testing {
namespace {

// A screen row as UTF-8, trailing blanks cut, to compare with a case file.
std::string row_utf8(const TextScreen& screen, int row) {
    std::string text;
    for (const ScreenCell& cell : screen.row(row)) text += glyph_utf8(cell.code);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

int run_with_keys(ScriptedConsole& sc, const std::vector<KeyStroke>& keys) {
    for (const KeyStroke key : keys) sc.keys.press(key);
    return sc.run([](Console& c) {
        c.start_console();
        run_dialogue(c);
    });
}

class DialogueCases : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(DialogueCases, LeaveTheirScreen) {
    const DialogueCase& c = GetParam();
    ScriptedConsole sc;
    const int status = run_with_keys(sc, c.keys);
    const TextScreen& screen = sc.console.screen();
    ASSERT_LE(c.screen.size(), std::size_t{SCREEN_ROWS});
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        const std::string expected = r <= static_cast<int>(c.screen.size()) ? c.screen[r - 1] : "";
        EXPECT_EQ(row_utf8(screen, r), expected) << "row " << r;
    }
    ASSERT_TRUE(c.status) << "every case names its exit status";
    EXPECT_EQ(status, *c.status);
    if (c.cursor_row) {
        EXPECT_EQ(screen.cursor_row(), *c.cursor_row);
        EXPECT_EQ(screen.cursor_column(), c.cursor_column.value_or(0));
    }
    if (c.cursor_visible) {
        EXPECT_EQ(screen.cursor_visible(), *c.cursor_visible);
    }
    if (c.keys_left) {
        EXPECT_EQ(sc.keys.left(), *c.keys_left);
    }
}

// A case that waits reads one more key when it is given one; a case that ends
// leaves it unread.
TEST_P(DialogueCases, WaitOnlyWhereTheyNameIt) {
    const DialogueCase& c = GetParam();
    ScriptedConsole sc;
    std::vector<KeyStroke> keys = c.keys;
    keys.push_back({'7', 0x08});
    (void)run_with_keys(sc, keys);
    EXPECT_EQ(sc.keys.left() == 0, c.waits);
}

INSTANTIATE_TEST_SUITE_P(Files, DialogueCases,
                         ::testing::ValuesIn(testing::read_dialogue_cases(DIALOGUE_CASES_DIR)),
                         testing::CaseName{});

// Any key ends the banner's wait and is not seen by the year entry.
class BannerWait : public ::testing::TestWithParam<const char*> {};

TEST_P(BannerWait, EndsOnAnyKeyAndSwallowsIt) {
    ScriptedConsole sc;
    const int status = run_with_keys(sc, testing::parse_keys(std::string(GetParam()) + "7"));
    EXPECT_EQ(status, 0);  // the keys ran out inside the year entry
    EXPECT_EQ(sc.row(1), "ann\202e? 7");
    EXPECT_EQ(sc.row(2), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, BannerWait,
                         ::testing::Values("x", " ", "\\r", "\\e", "<F1>", "<F10>", "<UP>", "<LEFT>", "\\x03",
                                           "<BREAK>", "\\xFF"));

TEST(YearRange, IsInclusiveAndTestedOnTheReal) {
    struct Case {
        Real year;
        bool accepted;
    };
    for (const Case c : {Case{1880, true}, Case{2036, true}, Case{1880.25F, true}, Case{2035.5F, true},
                         Case{1879, false}, Case{2037, false}, Case{1879.5F, false}, Case{2036.5F, false},
                         Case{0, false}, Case{-2000, false}, Case{1.7014118E+38F, false}})
        EXPECT_EQ(year_in_range(c.year), c.accepted) << c.year;
}

}  // namespace
}  // namespace velorim::testing
