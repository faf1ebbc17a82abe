// SPDX-License-Identifier: MIT
// The teletype display: what it prints after each console operation.
#include "console/teletype_output.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/case_name.hpp"

namespace velorim::testing {
namespace {

using Step = std::function<void(TextScreen&)>;

Step write(const std::string& text) {
    return [text](TextScreen& s) { s.write_text(text); };
}
const Step BACK = [](TextScreen& s) { s.cursor_back(); };
const Step LINE_END = [](TextScreen& s) { s.end_line(); };
const Step CLEAR = [](TextScreen& s) { s.clear_screen(); };
// An erase as the line editor does it: back, a blank, back.
const std::vector<Step> ERASE{BACK, write(" "), BACK};

std::vector<Step> operator+(std::vector<Step> left, const std::vector<Step>& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

struct TeletypeCase {
    const char* name;
    std::vector<Step> steps;
    std::string printed;
};

class Teletype : public ::testing::TestWithParam<TeletypeCase> {};

// Each step is followed by follow, as the console does after every
// operation; what is printed is compared whole.
TEST_P(Teletype, PrintsEachOperationAsItHappens) {
    std::string printed;
    TeletypeOutput display([&](std::string_view bytes) { printed += bytes; });
    TextScreen screen;
    screen.clear_screen();
    display.follow(screen);
    for (const Step& step : GetParam().steps) {
        step(screen);
        display.follow(screen);
    }
    EXPECT_EQ(printed, GetParam().printed);
}

const std::string ROW_OF_X(80, 'x');

INSTANTIATE_TEST_SUITE_P(
    Operations, Teletype,
    ::testing::Values(
        TeletypeCase{"prompt_with_its_blank",
                     {write("ann\x82"
                            "e? ")},
                     "ann\xC3\xA9"
                     "e? "},
        TeletypeCase{"line_ends", {write("ab"), LINE_END, LINE_END, write("c")}, "ab\n\nc"},
        TeletypeCase{"erase_is_bs_sp_bs", std::vector{write("12")} + ERASE + std::vector{write("3")},
                     "12\b \b3"},
        TeletypeCase{"full_row_then_line_end_leaves_an_empty_row",
                     {write(ROW_OF_X), LINE_END, write("y")},
                     ROW_OF_X + "\n\ny"},
        // The last cell of a row erased: the line end its writing deferred is
        // never printed, so one BS reaches it.
        TeletypeCase{"erase_of_a_row_s_last_cell", std::vector{write(ROW_OF_X)} + ERASE, ROW_OF_X + "\b \b"},
        TeletypeCase{"erase_back_across_a_row_end_shows_the_row_again",
                     std::vector{write(ROW_OF_X + "y")} + ERASE + ERASE,
                     ROW_OF_X + "\ny\b \b\n" + std::string(79, 'x') + " \b"},
        TeletypeCase{"clear_prints_the_form_feed_line", {write("a"), CLEAR, write("b")}, "a\n\f\nb"},
        TeletypeCase{"clear_at_a_line_start", {write("a"), LINE_END, CLEAR, CLEAR, write("b")}, "a\n\f\nb"},
        TeletypeCase{"code_0_is_a_blank_and_controls_are_glyphs",
                     {write(std::string("\0\r\x1b", 3))},
                     " \xE2\x99\xAA\xE2\x86\x90"}),
    testing::CaseName{});

// The window scrolls under the paper: a line end on row 24 is one LF, and a
// text that fills row 24 goes on on the next paper line.
TEST(TeletypeScroll, ScrollsAreLineEndsOnly) {
    std::string printed;
    TeletypeOutput display([&](std::string_view bytes) { printed += bytes; });
    TextScreen screen;
    screen.clear_screen();
    display.follow(screen);
    for (int row = 1; row < WINDOW_ROWS; ++row) {
        screen.end_line();
        display.follow(screen);
    }
    printed.clear();
    for (const std::string& text : std::vector<std::string>{"a", "", ROW_OF_X, "b"}) {
        if (text.empty()) {
            screen.end_line();
        } else {
            screen.write_text(text);
        }
        display.follow(screen);
    }
    EXPECT_EQ(printed, "a\n" + ROW_OF_X + "\nb");
}

TEST(TeletypeCharset, PrintsInTheCharsetGiven) {
    EightBitBytes bytes{};
    for (std::size_t code = 0x20; code < 0x7F; ++code) bytes[code] = static_cast<std::uint8_t>(code);
    bytes[0x82] = 0xE9;
    const Charset latin = Charset::eight_bit(bytes);
    std::string printed;
    TeletypeOutput display([&](std::string_view out) { printed += out; }, latin);
    TextScreen screen;
    screen.write_text(
        "ann\x82"
        "e\xBC");
    display.follow(screen);
    EXPECT_EQ(printed,
              "ann\xE9"
              "e?");
}

}  // namespace
}  // namespace velorim::testing
