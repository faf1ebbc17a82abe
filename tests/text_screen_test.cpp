// SPDX-License-Identifier: MIT
#include "screen/text_screen.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/case_name.hpp"
#include "support/scripted_console.hpp"

namespace velorim::testing {
namespace {

// A screen whose window rows 1..24 each hold their own number, for following
// scrolls.
TextScreen numbered_screen() {
    TextScreen s;
    for (int r = 1; r <= WINDOW_ROWS; ++r) {
        s.write_text("row" + std::to_string(r));
        // The last row gets no line end, because a line end on row 24 would scroll "row1" out of
        // the window. The cursor therefore stays at row 24, column 6, just after the five codes of
        // "row24", and 75 more codes fill that row exactly.
        if (r < WINDOW_ROWS) s.end_line();
    }
    return s;
}

// The pending flag is compared along with the position, because row 24, column 80 is where the
// cursor stands both before and after the last cell is written; only the flag tells the two apart.
void expect_cursor(const TextScreen& s, int row, int column, bool pending) {
    EXPECT_EQ(s.cursor_row(), row);
    EXPECT_EQ(s.cursor_column(), column);
    EXPECT_EQ(s.wrap_pending(), pending);
}

TEST(TextScreen, ClearBlanksEveryCellAndHomesTheCursor) {
    TextScreen s = numbered_screen();
    s.write_text(std::string(75, 'x'));  // fills row 24: a scroll is pending
    ASSERT_TRUE(s.wrap_pending());
    s.clear_screen();
    for (int r = 1; r <= SCREEN_ROWS; ++r)
        for (int c = 1; c <= SCREEN_COLUMNS; ++c) ASSERT_EQ(s.cell(r, c), (ScreenCell{0x20, 7}));
    // Clearing also drops the pending scroll. If it survived, the next write would scroll the
    // blank screen before its first code appeared.
    expect_cursor(s, 1, 1, false);
    EXPECT_FALSE(s.cursor_visible());
}

// The text is 5 + 2 + 80 = 87 codes. Row 1 takes 80 and row 2 the other 7, so the last 'a' is at
// column 7 and the cursor at column 8. Had backspace, tab, line feed or carriage return acted as a
// control, these positions would differ.
TEST(TextScreen, WriteWrapsAtColumn80AndEveryCodeIsAGlyph) {
    TextScreen s;
    std::string text = "\x07\x08\x09\x0a\x0d";
    text += "\x82\x88";
    text += std::string(80, 'a');
    s.write_text(text);
    EXPECT_EQ(s.cell(1, 1).code, 0x07);
    EXPECT_EQ(s.cell(1, 4).code, 0x0a);
    EXPECT_EQ(s.cell(1, 6).code, 0x82);
    EXPECT_EQ(s.cell(1, 7).code, 0x88);
    EXPECT_EQ(s.cell(2, 7).code, 'a');
    expect_cursor(s, 2, 8, false);
}

TEST(TextScreen, LastCellOfRow24DefersTheScroll) {
    TextScreen s = numbered_screen();
    s.write_text(std::string(80 - 5, 'z'));  // row 24 now "row24zzz..." to column 80
    expect_cursor(s, 24, 80, true);
    EXPECT_EQ(row_text(s, 1), "row1");
    EXPECT_EQ(s.scroll_count(), 0u);

    s.write_text("Q");  // the pending scroll happens first
    // The scroll lifts the full row to row 23 and returns the cursor to column 1 of a blank row
    // 24, so "Q" lands there and the cursor ends at column 2.
    expect_cursor(s, 24, 2, false);
    EXPECT_EQ(row_text(s, 1), "row2");
    EXPECT_EQ(row_text(s, 23).substr(0, 5), "row24");
    EXPECT_EQ(row_text(s, 24), "Q");
    EXPECT_EQ(row_text(s, 25), "");
}

// The pending scroll is carried out first and leaves the cursor on row 24, where the line end
// itself needs a second scroll. The full row thus rises from 24 to 22, with two blank rows under
// it.
TEST(TextScreen, EndLineAfterAFullRow24ScrollsTwice) {
    TextScreen s = numbered_screen();
    s.write_text(std::string(75, 'z'));
    s.end_line();
    expect_cursor(s, 24, 1, false);
    EXPECT_EQ(s.scroll_count(), 2u);
    EXPECT_EQ(row_text(s, 1), "row3");
    EXPECT_EQ(row_text(s, 22).substr(0, 5), "row24");
    EXPECT_EQ(row_text(s, 23), "");
    EXPECT_EQ(row_text(s, 24), "");
}

TEST(TextScreen, EndLineOnRow24ScrollsOnceAndRow25NeverMoves) {
    TextScreen s = numbered_screen();
    s.end_line();
    expect_cursor(s, 24, 1, false);
    EXPECT_EQ(row_text(s, 1), "row2");
    EXPECT_EQ(row_text(s, 23), "row24");
    EXPECT_EQ(row_text(s, 24), "");
    EXPECT_EQ(row_text(s, 25), "");
}

// Outside row 24 the wrap happens as soon as column 80 is written, so the cursor is already on row
// 2 when the line end comes. The line end then moves on from row 2 to row 3.
TEST(TextScreen, AnExact80CodeTextThenEndLineLeavesTheNextRowEmpty) {
    TextScreen s;
    s.print_text(std::string(80, '-'));
    expect_cursor(s, 2, 1, false);
    s.end_line();
    expect_cursor(s, 3, 1, false);
    EXPECT_EQ(row_text(s, 2), "");
}

struct FitCase {
    int start_column;
    int length;
    int first_row;  // where the text lands
    int first_column;
    int cursor_row;  // cursor afterwards
    int cursor_column;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe the
// parameter in its messages, in place of a dump of the struct's bytes.
void PrintTo(const FitCase& fc, std::ostream* os) {
    *os << fc.length << " codes from column " << fc.start_column;
}

class PrintTextFit : public ::testing::TestWithParam<FitCase> {};

// The dots put the cursor at start_column, and the cell left of the text must still be a dot,
// which shows where the text began. From column 75 only 6 cells remain, so 10 codes start on row 2
// and end with the cursor at column 11. From column 50, 81 codes fit no row and are not moved: 31
// go on row 1 and 50 on row 2, cursor at 51.
TEST_P(PrintTextFit, TextThatFitsARowNeverStraddlesTwo) {
    const FitCase& fc = GetParam();
    TextScreen s;
    s.write_text(std::string(fc.start_column - 1, '.'));
    s.print_text(std::string(fc.length, 'T'));
    EXPECT_EQ(s.cell(fc.first_row, fc.first_column).code, 'T');
    if (fc.first_column > 1) {
        EXPECT_EQ(s.cell(fc.first_row, fc.first_column - 1).code, '.');
    }
    EXPECT_EQ(s.cursor_row(), fc.cursor_row);
    EXPECT_EQ(s.cursor_column(), fc.cursor_column);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintTextFit,
                         ::testing::Values(FitCase{75, 10, 2, 1, 2, 11},  // does not fit: next row first
                                           FitCase{71, 10, 1, 71, 2, 1},  // ends in column 80 exactly
                                           FitCase{1, 92, 1, 1, 2, 13},   // longer than a row: wraps in place
                                           FitCase{50, 81, 1, 50, 2, 51},  // longer than a row, never moved
                                           FitCase{80, 1, 1, 80, 2, 1}));

TEST(TextScreen, BannerLineOf92CodesRunsTwelveColumnsIntoTheNextRow) {
    TextScreen s;
    // 26 + 23 + 43 = 92 codes, more than a row, so the text wraps where it stands: 80 on row 1 and
    // 12 on row 2.
    s.print_text(std::string(26, ' ') + "VOTRE JOUR DE NAISSANCE" + std::string(43, ' '));
    expect_cursor(s, 2, 13, false);
    s.end_line();
    expect_cursor(s, 3, 1, false);
}

TEST(TextScreen, EmptyTextChangesNothingNotEvenAPendingScroll) {
    TextScreen s = numbered_screen();
    s.write_text(std::string(75, 'z'));
    // Both ways of writing must leave at once on empty text, before they carry out the pending
    // scroll; otherwise the count below would be 1.
    s.print_text("");
    s.write_text("");
    expect_cursor(s, 24, 80, true);
    EXPECT_EQ(s.scroll_count(), 0u);
}

TEST(TextScreen, PrintWithPendingScrollWritesInPlace) {
    TextScreen s = numbered_screen();
    s.write_text(std::string(75, 'z'));
    // Measured from column 80, three codes would seem not to fit and would cause a further move to
    // a new row. The single scroll counted below is the pending one.
    s.print_text("abc");  // no fit test while a scroll is pending
    expect_cursor(s, 24, 4, false);
    EXPECT_EQ(row_text(s, 24), "abc");
    EXPECT_EQ(s.scroll_count(), 1u);
}

TEST(TextScreen, CursorBackWalksOverRowEndsAndStopsAtTheTopLeft) {
    TextScreen s;
    s.write_text(std::string(81, 'a'));
    expect_cursor(s, 2, 2, false);
    // The first step goes from column 2 to column 1 of row 2, the second over the row end to
    // column 80 of row 1.
    s.cursor_back();
    s.cursor_back();
    expect_cursor(s, 1, 80, false);
    for (int column = 80; column > 1; --column) s.cursor_back();
    expect_cursor(s, 1, 1, false);
    s.cursor_back();
    expect_cursor(s, 1, 1, false);
    EXPECT_EQ(s.cell(1, 80).code, 'a');  // nothing is written
}

TEST(TextScreen, CursorBackWithPendingScrollScrollsFirst) {
    TextScreen s = numbered_screen();
    s.write_text(std::string(75, 'z'));
    // The pending scroll moves the full row to 23 and the cursor to row 24, column 1. One step
    // back from there crosses the row end and stands on the last 'z'.
    s.cursor_back();
    expect_cursor(s, 23, 80, false);
    EXPECT_EQ(row_text(s, 1), "row2");
    EXPECT_EQ(s.cell(23, 80).code, 'z');
}

// The change log: what a display that draws only the changes relies on.
using Kind = ScreenChange::Kind;

// Both columns are inclusive and count from 1, so cells(1, 79, 80) means two cells. The casts are
// needed because brace initialization refuses to narrow an int to a byte.
ScreenChange cells(int row, int from, int to) {
    return ScreenChange{Kind::cells, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(from),
                        static_cast<std::uint8_t>(to)};
}

// Changes are numbered from the screen's start, not from the oldest one kept. The caller must pass
// a number still in the log, since change() gives null for a dropped one and the result is
// dereferenced here.
std::vector<ScreenChange> changes_since(const TextScreen& s, std::uint64_t from) {
    std::vector<ScreenChange> out;
    for (std::uint64_t n = from; n < s.change_count(); ++n) out.push_back(*s.change(n));
    return out;
}

struct LogCase {
    const char* name;
    std::function<void(TextScreen&)> prepare;
    std::function<void(TextScreen&)> change;
    std::vector<ScreenChange> logged;
};

// In the first case \202 is an octal escape, which ends after three digits, so the 'e' after it
// stays a letter; a hex escape would swallow it. The prompt is then 7 codes long and the typed
// character falls in column 8.
const LogCase LOG_CASES[] = {
    {"TypedCharacterIsOneCell",
     [](TextScreen& s) { s.write_text("ann\202e? "); },
     [](TextScreen& s) { s.write_text("1"); },
     {cells(1, 8, 8)}},
    {"TextAcrossARowEndIsOneChangePerRow",
     [](TextScreen& s) { s.write_text(std::string(78, '.')); },
     [](TextScreen& s) { s.write_text("abcd"); },
     {cells(1, 79, 80), cells(2, 1, 2)}},
    {"PrintMovesToTheNextRowFirst",
     [](TextScreen& s) { s.write_text(std::string(78, '.')); },
     [](TextScreen& s) { s.print_text("abcd"); },
     {cells(2, 1, 4)}},
    {"MovesAloneChangeNoCell",
     [](TextScreen& s) { s.write_text("abc"); },
     [](TextScreen& s) {
         // The cursor starts on row 1, so this line end only moves it. On row 24 the same call
         // would log a scroll, as the next case shows.
         s.cursor_back();
         s.end_line();
         s.write_text("");
         s.set_cursor_visible(true);
     },
     {}},
    {"EndLineOnRow24Scrolls",
     [](TextScreen& s) { s = numbered_screen(); },
     [](TextScreen& s) { s.end_line(); },
     {ScreenChange{Kind::scroll}}},
    {"PendingScrollComesBeforeTheNextCharacter",
     [](TextScreen& s) {
         s = numbered_screen();
         s.write_text(std::string(75, 'x'));
     },
     [](TextScreen& s) { s.write_text("y"); },
     {ScreenChange{Kind::scroll}, cells(24, 1, 1)}},
    {"WritingUpToTheLastCellLeavesTheScrollPending",
     [](TextScreen& s) { s = numbered_screen(); },
     [](TextScreen& s) { s.write_text(std::string(75, 'x')); },
     {cells(24, 6, 80)}},
    {"Clear",
     [](TextScreen& s) { s.write_text("abc"); },
     [](TextScreen& s) { s.clear_screen(); },
     {ScreenChange{Kind::clear}}},
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class TextScreenLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(TextScreenLog, LogsWhatChanged) {
    TextScreen s;
    GetParam().prepare(s);
    const std::uint64_t before = s.change_count();
    GetParam().change(s);
    // Whole lists are compared, so an extra, missing or reordered entry fails the case.
    EXPECT_EQ(changes_since(s, before), GetParam().logged);
}

// Inside velorim::testing a plain testing:: means this namespace, so GoogleTest's own names need
// the leading colons.
INSTANTIATE_TEST_SUITE_P(Cases, TextScreenLog, ::testing::ValuesIn(LOG_CASES), testing::CaseName{});

TEST(TextScreenLog, KeepsOnlyTheLatestChanges) {
    TextScreen s;
    // This makes CHANGES_KEPT + 1 writes, numbered from 0, one more than the log holds: number 0
    // is dropped and number 1 becomes the oldest.
    for (std::size_t i = 0; i <= CHANGES_KEPT; ++i) s.write_text("a");
    ASSERT_EQ(s.change_count(), CHANGES_KEPT + 1);
    EXPECT_EQ(s.change(0), nullptr);
    ASSERT_NE(s.change(1), nullptr);
    // One change per write: the last one is of the cell after CHANGES_KEPT others.
    const int row = 1 + static_cast<int>(CHANGES_KEPT) / SCREEN_COLUMNS;
    // Write n fills the nth cell counted from 0, so n = 80 would be row 2, column 1. This holds
    // only while all the writes fit the window's 24 * 80 = 1920 cells; past that, scrolls would
    // enter the log too.
    const int column = 1 + static_cast<int>(CHANGES_KEPT) % SCREEN_COLUMNS;
    EXPECT_EQ(*s.change(CHANGES_KEPT), cells(row, column, column));
    EXPECT_EQ(s.change(CHANGES_KEPT + 1), nullptr);
}

// The damage since a mark: the log merged per row, in the rows where the
// cells stand now.
struct DamageCase {
    const char* name;
    std::function<void(TextScreen&)> prepare;
    std::function<void(TextScreen&)> change;
    bool cleared;
    std::uint64_t scrolls;
    std::vector<std::pair<int, RowDamage>> rows;  // the rows damaged; every other row is not
};

const DamageCase DAMAGE_CASES[] = {
    {"NothingSinceTheMark", [](TextScreen& s) { s.write_text("abc"); }, [](TextScreen&) {}, false, 0, {}},
    {"WritesOnOneRowMerge",
     [](TextScreen& s) { s.write_text("abcdef"); },
     [](TextScreen& s) {
         // The cursor goes from column 7 back to 6, the blank is written there, and three steps
         // back from 7 lead to column 4 for the "x". The merged span is 4 to 6 and takes in column
         // 5, which was not written.
         s.cursor_back();
         s.write_text(" ");
         s.cursor_back();
         s.cursor_back();
         s.cursor_back();
         s.write_text("x");
     },
     false,
     0,
     {{1, RowDamage{4, 6}}}},
    {"TwoRows",
     [](TextScreen&) {},
     [](TextScreen& s) {
         s.write_text("a");
         s.end_line();
         s.write_text("bc");
     },
     false,
     0,
     {{1, RowDamage{1, 1}}, {2, RowDamage{1, 2}}}},
    {"ScrollMovesTheDamageUp",
     [](TextScreen& s) { s = numbered_screen(); },
     [](TextScreen& s) {
         // The "!" is written at row 24, column 6. The scroll then carries it to row 23, and its
         // damage must be reported there.
         s.write_text("!");
         s.end_line();
         s.write_text("yz");
     },
     false,
     1,
     {{23, RowDamage{6, 6}}, {24, RowDamage{1, 2}}}},
    {"ScrolledOutOfTheWindowIsGone",
     [](TextScreen&) {},
     [](TextScreen& s) {
         s.write_text("top");
         // Of the 24 line ends, 23 bring the cursor from row 1 to row 24 and the last one scrolls,
         // pushing "top" and its damage out of the window.
         for (int row = 1; row <= WINDOW_ROWS; ++row) s.end_line();
     },
     false,
     1,
     {}},
    {"OnlyWhatCameAfterTheLastClear",
     [](TextScreen& s) { s.write_text("old"); },
     [](TextScreen& s) {
         // These writes are damage too, but the clear makes them irrelevant: only "new" in columns
         // 1 to 3 is left to report, together with the cleared flag.
         s.write_text(" text");
         s.end_line();
         s.clear_screen();
         s.write_text("new");
     },
     true,
     0,
     {{1, RowDamage{1, 3}}}},
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class TextScreenDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(TextScreenDamage, MergesTheLogPerRow) {
    TextScreen s;
    GetParam().prepare(s);
    const std::uint64_t mark = s.change_count();
    GetParam().change(s);
    const ScreenDamage damage = s.damage_since(mark);
    EXPECT_FALSE(damage.lost);
    EXPECT_EQ(damage.cleared, GetParam().cleared);
    EXPECT_EQ(damage.scrolls, GetParam().scrolls);
    // Rows that a case does not list keep the default RowDamage, so the loop below also fails on
    // damage in a row where none is expected. Case rows count from 1, array indexes from 0.
    std::array<RowDamage, SCREEN_ROWS> expected{};
    for (const auto& [row, cells] : GetParam().rows) expected[static_cast<std::size_t>(row - 1)] = cells;
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        EXPECT_EQ(damage.rows[static_cast<std::size_t>(row - 1)], expected[static_cast<std::size_t>(row - 1)])
            << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(Cases, TextScreenDamage, ::testing::ValuesIn(DAMAGE_CASES), testing::CaseName{});

// A mark older than the log: everything counts as changed.
TEST(TextScreenDamage, AMarkTooOldIsAllOfTheScreen) {
    TextScreen s;
    for (std::size_t i = 0; i <= CHANGES_KEPT; ++i) s.write_text("a");
    // Change 0 has already been dropped, so the span since mark 0 cannot be rebuilt and each row
    // is reported in full, even row 25, which was never written. Mark 1 is the oldest that still
    // works.
    const ScreenDamage damage = s.damage_since(0);
    EXPECT_TRUE(damage.lost);
    for (const RowDamage& row : damage.rows) EXPECT_EQ(row, (RowDamage{1, SCREEN_COLUMNS}));
    EXPECT_FALSE(s.damage_since(1).lost);
}

// What a clear blanked stays readable until the next clear.
TEST(TextScreenClear, KeepsTheRowsItBlanked) {
    TextScreen s;
    s.write_text("first page");
    s.clear_screen();
    s.write_text("second");
    EXPECT_EQ(s.cleared_rows()[0][0].code, 'f');
    EXPECT_EQ(s.cleared_rows()[0][9].code, 'e');
    s.clear_screen();
    EXPECT_EQ(s.cleared_rows()[0][0].code, 's');
    // The second clear replaces the kept rows as a whole: "second" ends at index 5, and index 6 is
    // blank instead of the 'p' of "first page".
    EXPECT_EQ(s.cleared_rows()[0][6].code, BLANK);
}

}  // namespace
}  // namespace velorim::testing
