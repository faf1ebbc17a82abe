// SPDX-License-Identifier: MIT
#include "console/numeric_entry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/case_name.hpp"
#include "support/scripted_console.hpp"

namespace velorim::testing {
namespace {

// A key without a character carries code 0 and is told apart by its second value alone. typed()
// gives that value as 0, so these keys have to be spliced into a sequence as constants.
constexpr KeyStroke LEFT{0, 0x4B};
constexpr KeyStroke UP{0, 0x48};
constexpr KeyStroke F1{0, 0x3B};

// Both fields start at values the tests don't expect from a finished entry: if input_number never
// returns, value is still -999, which can't be mistaken for the 0 that an empty entry gives.
struct EntryResult {
    int status = -1;  // -1: the entry returned
    Real value = -999.0f;
};

// The value is stored inside the body, so it is set only when input_number returns; an entry that
// ends the program leaves only the status to check. position is the number an error message
// reports.
EntryResult enter(ScriptedConsole& sc, std::uint32_t position = 7) {
    EntryResult r;
    r.status = sc.run([&](Console& c) { r.value = input_number(c, "ann\202e", position); });
    return r;
}

struct TypedCase {
    const char* name;
    std::vector<KeyStroke> keys;  // Enter is added at the end
    // Blanks at the end of a row are dropped, so the empty case expects the prompt without its
    // last space, while cells holding code 0 are kept.
    std::string shown;            // row 1 after the entry
    Real value;
};

// The cast keeps codes from 128 up positive where char is signed.
std::vector<KeyStroke> typed(std::string_view text) {
    std::vector<KeyStroke> keys;
    for (char c : text) keys.push_back(KeyStroke{static_cast<std::uint8_t>(c), 0});
    return keys;
}

std::vector<KeyStroke> operator+(std::vector<KeyStroke> a, const std::vector<KeyStroke>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void PrintTo(const TypedCase& tc, std::ostream* os) { *os << tc.name; }

class TypedEntry : public ::testing::TestWithParam<TypedCase> {};

// The status is asserted first because the value means nothing unless the entry returned. Enter
// leaves the cursor at the start of the next row, hidden again.
TEST_P(TypedEntry, EchoesEditsAndReads) {
    const TypedCase& tc = GetParam();
    ScriptedConsole sc;
    for (const KeyStroke k : tc.keys) sc.keys.press(k);
    sc.keys.type("\r");
    const EntryResult r = enter(sc);
    ASSERT_EQ(r.status, -1);
    EXPECT_EQ(sc.row(1), tc.shown);
    EXPECT_EQ(r.value, tc.value);
    const TextScreen& s = sc.console.screen();
    EXPECT_EQ(s.cursor_row(), 2);
    EXPECT_EQ(s.cursor_column(), 1);
    EXPECT_FALSE(s.cursor_visible());
}

// A point followed by `count` copies of `digit`.
std::string fraction(std::size_t count, char digit) {
    std::string text(count + 1, digit);
    text[0] = '.';
    return text;
}

// Five characters, a question mark and a blank make 7 cells; the row sums in the tests below start
// from this width.
const std::string PROMPT = "ann\202e? ";

// Left erases like backspace: 45, Left, 6 leaves 46. A stored code 0 or 3 stops the number: before
// the digits it gives 0, after 12 it gives 12. Octal escapes take at most three digits, so \03356
// is Esc followed by 5 and 6.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypedEntry,
    ::testing::Values(TypedCase{"plain", typed("1999"), PROMPT + "1999", 1999.0f},
                      TypedCase{"empty", {}, "ann\202e?", 0.0f},
                      TypedCase{"backspace", typed("12\b3"), PROMPT + "13", 13.0f},
                      TypedCase{"ctrl_h_on_empty", typed("\b\b7"), PROMPT + "7", 7.0f},
                      TypedCase{"left_arrow", typed("45") + std::vector{LEFT} + typed("6"), PROMPT + "46",
                                46.0f},
                      TypedCase{"left_on_empty", std::vector{LEFT, LEFT} + typed("8"), PROMPT + "8", 8.0f},
                      TypedCase{"esc_clears_all", typed("1234\03356"), PROMPT + "56", 56.0f},
                      TypedCase{"esc_on_empty", typed("\0339"), PROMPT + "9", 9.0f},
                      // A key without a character is stored as 0 and shown as an empty cell.
                      TypedCase{"arrow_before_digits", std::vector{UP} + typed("12"),
                                PROMPT + std::string(1, '\0') + "12", 0.0f},
                      TypedCase{"f1_after_digits", typed("12") + std::vector{F1} + typed("3"),
                                PROMPT + "12" + std::string(1, '\0') + "3", 12.0f},
                      TypedCase{"tab_is_a_blank", typed("\t12"), PROMPT + "\t12", 12.0f},
                      TypedCase{"ctrl_enter_is_a_blank", typed("\n12"), PROMPT + "\n12", 12.0f},
                      TypedCase{"ctrl_c_is_stored", typed("\00312"), PROMPT + "\00312", 0.0f},
                      TypedCase{"text_after_the_number", typed("1990abc"), PROMPT + "1990abc", 1990.0f}),
    testing::CaseName{});

// With no Enter, the screen stays as Esc left it: "mois? " fills 6 cells, hence column 7.
TEST(NumericEntry, EscErasesEveryCellAndTheCursorReturnsBehindThePrompt) {
    ScriptedConsole sc;
    sc.keys.type("12345\x1b");
    sc.run([](Console& c) { input_number(c, "mois", 1); });  // keys run out: the program ends
    EXPECT_EQ(sc.row(1), "mois?");
    EXPECT_EQ(sc.console.screen().cursor_column(), 7);
}

// kept is 254 characters, so '2' is the 255th key and '3' the 256th. If '3' were stored, backspace
// would remove it and leave '2' at the end of row 4. The row shows this; a digit that far down
// doesn't change the Real.
TEST(NumericEntry, The256thKeyIsIgnoredAndBackspaceThenRemovesThe255th) {
    ScriptedConsole sc;
    const std::string kept = fraction(253, '1');
    sc.keys.type(kept + "23\b\r");
    const EntryResult r = enter(sc);
    ASSERT_EQ(r.status, -1);
    // 7 cells of prompt + 254 kept = 261 cells: rows 1 to 3 full, row 4 holds 21.
    EXPECT_EQ(sc.row(4), std::string(21, '1'));
    EXPECT_EQ(sc.row(5), "");
    EXPECT_EQ(r.value, std::stof(kept));
}

// 7 + 76 cells put the last '0', '1' and '2' on row 2. Three backspaces empty that row, the fourth
// clears column 80 of row 1, and '4' goes there: 7 + 72 + 1 = 80.
TEST(NumericEntry, BackspaceWalksBackAcrossTheRowBoundary) {
    ScriptedConsole sc;
    sc.keys.type(std::string(74, '0') + "12\b\b\b\b4\r");
    const EntryResult r = enter(sc);
    ASSERT_EQ(r.status, -1);
    EXPECT_EQ(sc.row(1), PROMPT + std::string(72, '0') + "4");
    EXPECT_EQ(sc.row(2), "");
    EXPECT_EQ(r.value, 4.0f);
}

TEST(NumericEntry, ErasingTheLastCellOfTheWindowScrollsFirst) {
    ScriptedConsole sc;
    sc.keys.type(fraction(72, '5') + "\b\r");
    Real value = 0;
    sc.run([&](Console& c) {
        // From row 1, 23 line ends reach row 24 without scrolling, so the one scroll counted below
        // comes from the entry.
        for (int i = 0; i < 23; ++i) c.end_line();  // the cursor on row 24
        value = input_number(c, "ann\202e", 1);     // 7 + 73 cells fill row 24
    });
    const TextScreen& s = sc.console.screen();
    EXPECT_EQ(s.scroll_count(), 1u);  // the pending scroll, before the step back
    // The scroll moved the entry up to row 23 before its last '5' was erased; Enter then goes down
    // to row 24 without scrolling again.
    EXPECT_EQ(sc.row(23), PROMPT + fraction(71, '5'));
    EXPECT_EQ(sc.row(24), "");
    EXPECT_EQ(s.cursor_row(), 24);
    EXPECT_EQ(value, std::stof(fraction(71, '5')));
}

TEST(NumericEntry, TheCursorIsShownOnlyWhileEditing) {
    // Notes the cursor's state at each request for a key, the moment when the entry is waiting.
    // Three keys make three requests, as none follows Enter.
    struct Watching : KeySource {
        const Console* console = nullptr;
        std::vector<bool> visible;
        std::string keys = "42\r";
        std::optional<KeyStroke> next_key() override {
            visible.push_back(console->screen().cursor_visible());
            if (keys.empty()) return std::nullopt;
            const KeyStroke k{static_cast<std::uint8_t>(keys.front()), 0};
            keys.erase(0, 1);
            return k;
        }
    } keys;
    testing::CountingDisplay display;
    Console console(keys, display);
    // The console needs its key source first, so the pointer back is set afterwards, but before
    // the first key is asked for.
    keys.console = &console;
    console.start_console();
    EXPECT_EQ(input_number(console, "jour", 1), 42.0f);
    EXPECT_EQ(keys.visible, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(console.screen().cursor_visible());
}

// The first entry must stop at its own Enter and leave "25" and the second Enter in the queue.
TEST(NumericEntry, TypedAheadKeysAreTakenInOrderByTheNextEntries) {
    ScriptedConsole sc;
    sc.keys.type("12\r25\r");
    Real month = 0, day = 0;
    sc.run([&](Console& c) {
        month = input_number(c, "mois", 2);
        day = input_number(c, "jour", 3);
    });
    EXPECT_EQ(month, 12.0f);
    EXPECT_EQ(day, 25.0f);
    EXPECT_EQ(sc.row(1), "mois? 12");
    EXPECT_EQ(sc.row(2), "jour? 25");
}

// The last text lies just above the midpoint between the largest Real and 2^128, about
// 3.40282357E38, so it rounds out of range. Enter has already ended row 1 when the error is
// reported, and row 2 stays blank above the message.
TEST(NumericEntry, TooLargeAValueIsReportedAtThePositionOfTheAskingStep) {
    for (const char* text : {"1E40\r", "-1E40\r", "3.4028236E38\r"}) {
        ScriptedConsole sc;
        sc.keys.type(text);
        const EntryResult r = enter(sc, 31);
        EXPECT_EQ(r.status, ERROR_OVERFLOW) << text;
        EXPECT_EQ(sc.row(2), "") << text;
        EXPECT_EQ(sc.row(3), "Error 6 at pgm-ctr: 31") << text;
    }
}

// 3.4028235E38 is below that midpoint and rounds down to the largest Real. 1E5000 gives 2^127 with
// no error, unlike 1E40.
TEST(NumericEntry, LargestRealAndHugeExponentsAreNoError) {
    for (const auto& [text, value] : std::vector<std::pair<const char*, Real>>{
             {"3.4028235E38\r", 3.4028235E38f}, {"1E5000\r", 0x1p127f}, {"-1E-5000\r", -0.0f}}) {
        ScriptedConsole sc;
        sc.keys.type(text);
        const EntryResult r = enter(sc);
        EXPECT_EQ(r.status, -1) << text;
        EXPECT_EQ(r.value, value) << text;
        // -0 and +0 compare equal, so only the sign bit shows that the minus of -1E-5000 is kept.
        EXPECT_EQ(std::signbit(r.value), std::signbit(value)) << text;
    }
}

}  // namespace
}  // namespace velorim::testing
