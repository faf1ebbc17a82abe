// SPDX-License-Identifier: MIT
// The renderer against a terminal emulator: whatever the screen went through,
// the terminal fed with the renderer's bytes shows exactly the screen; and a
// few byte-exact cases for the cheap paths.
#include "screen/renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "screen/charset.hpp"
#include "screen/cp437.hpp"
#include "support/case_name.hpp"
#include "support/shown_screen.hpp"
#include "support/text_screen_setup.hpp"
#include "support/vterm_screen.hpp"

namespace velorim::testing {
namespace {

// The cell where a cursor outside a small terminal is expected: row 24 of the screen gives row 10
// on a terminal of 10 rows.
int clamped(int value, int limit) { return std::clamp(value, 1, limit); }

// A tty that turns every line feed into CR LF (ONLCR) changes nothing.
std::string through_onlcr(std::string_view bytes) {
    // Adds the CR the tty would send ahead of each LF. The cursor then lands in column 1 of the
    // next row instead of keeping its column, so the renderer's bytes may not count on the column
    // after a line feed.
    std::string out;
    for (const char b : bytes) {
        if (b == '\n') out += '\r';
        out += b;
    }
    return out;
}

// One terminal to test against. The last two capabilities default to off, so the shorter entries
// of the tables describe a terminal about which less is known.
struct TerminalSetup {
    TerminalSize size;
    bool onlcr;
    bool repeat;
    bool scroll_up = false;
    bool line_feed_scrolls = false;
    // onlcr is left out on purpose: the renderer is not told how the tty treats line feeds, and
    // its output has to come out right both ways.
    TerminalCapabilities caps() const { return TerminalCapabilities{repeat, scroll_up, line_feed_scrolls}; }
};

void PrintTo(const TerminalSetup& s, std::ostream* os) {
    *os << s.size.rows << "x" << s.size.columns << (s.onlcr ? " onlcr" : "") << (s.repeat ? " rep" : "")
        << (s.scroll_up ? " su" : "") << (s.line_feed_scrolls ? " lf" : "");
}

// Couples a TextScreen, the Renderer under test and an emulated terminal. Tests change the public
// screen, call render to send the difference to the terminal, then compare the two. Bytes from the
// renderer pass through feed, so the ONLCR translation applies to them alike.
class RenderedScreen {
public:
    explicit RenderedScreen(TerminalSetup setup)
        : setup_(setup),
          renderer_(setup.size, setup.caps()),
          terminal_(setup.size.rows, setup.size.columns) {}

    TextScreen screen;

    void render() { feed(renderer_.render(screen)); }
    void end_position() { feed(renderer_.end_position(screen)); }
    // The three sizes have to change together: the terminal's for what it can show, the renderer's
    // for what it sends, and setup_.size for what the checks expect.
    void resize(TerminalSize size) {
        setup_.size = size;
        terminal_.resize(size.rows, size.columns);
        renderer_.resize(size);
    }
    void invalidate() { renderer_.invalidate(); }
    // Writes behind the renderer's back: it goes on believing in its own last picture until
    // invalidate is called. The bytes skip the ONLCR translation too.
    void feed_foreign(std::string_view bytes) { terminal_.feed(bytes); }
    const VTermScreen& terminal() const { return terminal_; }

    // The terminal shows the screen; its cursor, shown or hidden, stands on
    // the screen's cursor cell.
    void expect_shows_screen(const std::string& where) const {
        // A failed ASSERT returns from this function only, not from the test. Callers that loop
        // therefore look at HasFatalFailure afterwards, or one fault would be reported again at
        // each later step.
        SCOPED_TRACE(where);
        for (int r = 1; r <= setup_.size.rows; ++r)
            ASSERT_EQ(terminal_.row(r), expected_row(screen, r, setup_.size)) << "row " << r;
        ASSERT_EQ(terminal_.cursor_visible(), screen.cursor_visible());
        expect_cursor_on_screen_cursor();
    }
    void expect_cursor_on_screen_cursor() const {
        ASSERT_EQ(terminal_.cursor_row(), clamped(screen.cursor_row(), setup_.size.rows));
        ASSERT_EQ(terminal_.cursor_column(), clamped(screen.cursor_column(), setup_.size.columns));
    }
    // A fresh renderer drawing the same screen on a blank terminal makes the
    // same picture.
    void expect_same_as_full_redraw() const {
        // The incremental path is compared with a redraw from nothing. This check does not use
        // expected_row, so it still tells when the long-lived renderer has drifted from what a new
        // one would draw.
        Renderer fresh(setup_.size, setup_.caps());
        VTermScreen other(setup_.size.rows, setup_.size.columns);
        other.feed(fresh.render(screen));
        for (int r = 1; r <= setup_.size.rows; ++r) ASSERT_EQ(terminal_.row(r), other.row(r));
        ASSERT_EQ(terminal_.cursor_visible(), other.cursor_visible());
        ASSERT_EQ(terminal_.cursor_row(), other.cursor_row());
        ASSERT_EQ(terminal_.cursor_column(), other.cursor_column());
    }

private:
    // Reads setup_.onlcr at each call, so that frames and end positions reach the terminal the way
    // the tty would pass them on.
    void feed(const std::string& bytes) { terminal_.feed(setup_.onlcr ? through_onlcr(bytes) : bytes); }

    TerminalSetup setup_;
    Renderer renderer_;
    VTermScreen terminal_;
};

// Random console operations, from a fixed seed; codes 0 to 255 all occur.
class RandomOperations {
public:
    // The standard fixes the numbers mt19937 gives for a seed, and only % is applied to them, with
    // no library distribution. A failing step is thus the same step on each platform.
    explicit RandomOperations(std::uint32_t seed) : rng_(seed) {}

    std::string apply(TextScreen& s) {
        // One number out of 100 chooses the operation, and its ranges are the weights: 30
        // write_text, 20 print_text, 25 end_line, 15 cursor_back, 4 clear_screen, 2 row 25 and 4
        // cursor changes. Clears are kept rare enough for the screen to fill and scroll between
        // them.
        const auto pick = static_cast<std::uint32_t>(rng_() % 100);
        if (pick < 30) {
            // Picks 0 to 4 allow up to 200 characters, enough to cross two row ends; the other 25
            // stay within 12, like typed text.
            const std::string text = random_text(pick < 5 ? 200 : 12);
            s.write_text(text);
            return "write_text(" + std::to_string(text.size()) + ")";
        }
        if (pick < 50) {
            const std::string text = random_text(pick < 35 ? 100 : 20);
            s.print_text(text);
            return "print_text(" + std::to_string(text.size()) + ")";
        }
        if (pick < 75) {
            s.end_line();
            return "end_line";
        }
        if (pick < 90) {
            s.cursor_back();
            return "cursor_back";
        }
        if (pick < 94) {
            s.clear_screen();
            return "clear_screen";
        }
        if (pick < 96) {
            // No operation writes on row 25, and it never scrolls.
            TextScreenSetup::write_on_row_25(s, random_text(60));
            return "text on row 25";
        }
        // Reached by picks 96 to 99. The name returned is read after the change, so it tells the
        // new state.
        s.set_cursor_visible(!s.cursor_visible());
        return s.cursor_visible() ? "show cursor" : "hide cursor";
    }

private:
    std::string random_text(std::uint32_t max_length) {
        // The length runs from 0 to max_length inclusive, so empty texts occur as well. It is
        // drawn before the characters; another order of draws would change the whole sequence a
        // seed gives.
        std::string text(static_cast<std::size_t>(rng_() % (max_length + 1)), ' ');
        for (char& c : text) c = static_cast<char>(rng_() % 256);
        return text;
    }
    std::mt19937 rng_;
};

class RendererOnTerminal : public ::testing::TestWithParam<TerminalSetup> {};

constexpr int STEPS = 1500;

TEST_P(RendererOnTerminal, EveryRenderShowsTheScreen) {
    // The same renderer and terminal live through the whole run, so a wrong belief about the
    // terminal left by one frame can show up in a later one. The operation's name goes into the
    // trace to tell which step broke the picture.
    RenderedScreen t(GetParam());
    RandomOperations ops(20240229);
    t.render();
    t.expect_shows_screen("first render");
    for (int step = 0; step < STEPS; ++step) {
        const std::string op = ops.apply(t.screen);
        t.render();
        t.expect_shows_screen("step " + std::to_string(step) + ": " + op);
        if (::testing::Test::HasFatalFailure()) return;
        // Steps 0, 50 and so on up to 1450 are also compared with a full redraw, 30 times in a
        // run.
        if (step % 50 == 0) {
            t.expect_same_as_full_redraw();
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    t.end_position();
    t.expect_cursor_on_screen_cursor();
}

TEST_P(RendererOnTerminal, EndPositionPutsAHiddenCursorOnTheScreenCursor) {
    RenderedScreen t(GetParam());
    RandomOperations ops(7);
    for (int step = 0; step < 300; ++step) {
        ops.apply(t.screen);
        // The random operations may show the cursor again, so it is hidden after each of them,
        // before the render.
        t.screen.set_cursor_visible(false);
        t.render();
        // Rendering goes on after each end_position, so the renderer has to keep count of the move
        // it has just sent, or the later relative moves start from the wrong cell.
        if (step % 10 == 0) {
            t.end_position();
            t.expect_cursor_on_screen_cursor();
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST_P(RendererOnTerminal, ShrinkingAndGrowingBackShowsTheWholeScreen) {
    const TerminalSetup setup = GetParam();
    RenderedScreen t(setup);
    RandomOperations ops(99);
    // 25x80 shrinks to 13x45. The floor of 1 keeps the smallest setups valid: 3x10 and 1x1 both
    // become 1x1.
    const TerminalSize small{std::max(1, setup.size.rows - 12), std::max(1, setup.size.columns - 35)};
    for (int step = 0; step < 600; ++step) {
        ops.apply(t.screen);
        // The resize falls between an operation and its render, so the first frame at the new size
        // must cope with both. Steps 200 to 399 run on the small terminal; what they changed out
        // of view has to appear from step 400.
        if (step == 200) t.resize(small);
        if (step == 400) t.resize(setup.size);
        t.render();
        t.expect_shows_screen("step " + std::to_string(step));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The fields are size, onlcr, repeat, scroll_up and line_feed_scrolls. Sizes lie above, at and
// below the screen's 25 rows and 80 columns, down to a single cell.
const TerminalSetup SETUPS[] = {
    {{25, 80}, false, false},
    {{25, 80}, true, false},
    {{25, 80}, false, true},
    {{40, 132}, false, false},
    {{30, 100}, true, true},
    {{24, 80}, false, false},
    {{20, 60}, true, false},
    {{10, 40}, false, true},
    {{3, 10}, false, false},
    {{1, 1}, false, false},
    // With SU known to work.
    {{25, 80}, false, false, true},
    {{40, 132}, true, false, true},
    {{24, 80}, false, true, true},
    {{20, 60}, false, false, true},
    // With a line feed on the last row known to scroll.
    {{25, 80}, false, false, false, true},
    {{25, 80}, true, false, true, true},
    {{25, 80}, false, true, true, true},
    {{30, 100}, true, false, true, true},
};

// GoogleTest wants parameter names that are unique and made of letters, digits and underscores.
// Two entries with the same size and flags would clash here.
INSTANTIATE_TEST_SUITE_P(Sizes, RendererOnTerminal, ::testing::ValuesIn(SETUPS), [](const auto& param_info) {
    const TerminalSetup& s = param_info.param;
    return std::to_string(s.size.rows) + "x" + std::to_string(s.size.columns) + (s.onlcr ? "_onlcr" : "") +
           (s.repeat ? "_rep" : "") + (s.scroll_up ? "_su" : "") + (s.line_feed_scrolls ? "_lf" : "");
});

// The renderer paints only what the screen logged as changed: each way a
// cell can change between two renders must reach the terminal.
struct ChangeCase {
    // A change made to a screen that is already drawn; name becomes both the test's name and the
    // trace of a failure.
    const char* name;
    std::function<void(TextScreen&)> change;
};

// Gives each row a different length, so that a row drawn at the wrong height is noticed. Row 24
// gets 7 + 72 = 79 characters and stops at column 80 without wrapping. No line end follows the
// last row, which would scroll the first one away.
void full_window(TextScreen& s) {
    for (int r = 1; r <= WINDOW_ROWS; ++r) {
        s.write_text("line " + std::to_string(r) + std::string(static_cast<std::size_t>(r * 3), '='));
        if (r < WINDOW_ROWS) s.end_line();
    }
}

const ChangeCase CHANGE_CASES[] = {
    {"WriteAcrossTheRowEnd", [](TextScreen& s) { s.write_text(std::string(150, 'w')); }},
    {"PrintWrapsToTheNextRow",
     [](TextScreen& s) {
         // The 70 characters and the 20 that follow cannot share a row of 80, so one frame has to
         // carry changes on two rows.
         s.write_text(std::string(70, 'p'));
         s.print_text("twenty characters...");
     }},
    {"PendingWrapScrollsOnTheNextCharacter",
     [](TextScreen& s) {
         // full_window leaves the cursor at column 80, so 80 - 80 + 1 = 1 z fills the window's
         // last cell. The cursor has nowhere further to go, and the scroll is put off until
         // \"after\" is written.
         full_window(s);
         s.write_text(std::string(static_cast<std::size_t>(SCREEN_COLUMNS - s.cursor_column() + 1), 'z'));
         s.write_text("after");
     }},
    {"PendingWrapScrollsOnCursorBack",
     [](TextScreen& s) {
         // The same full last row, but here a step back meets the pending wrap instead of a
         // character. The b then shows where the cursor ended.
         full_window(s);
         s.write_text(std::string(static_cast<std::size_t>(SCREEN_COLUMNS - s.cursor_column() + 1), 'z'));
         s.cursor_back();
         s.write_text("b");
     }},
    {"SeveralScrollsThenText",
     [](TextScreen& s) {
         // Five scrolls with a row written after each: the rows written early in the change have
         // themselves moved up by the time the frame is made.
         full_window(s);
         for (int i = 0; i < 5; ++i) {
             s.end_line();
             s.write_text("scrolled " + std::to_string(i));
         }
     }},
    {"WholeWindowScrolledAway",
     [](TextScreen& s) {
         full_window(s);
         // With a window of 24 rows this makes 27 scrolls, more than the window is high, so no old
         // row is left for the renderer to move.
         for (int i = 0; i < WINDOW_ROWS + 3; ++i) s.end_line();
         s.write_text("alone");
     }},
    {"ClearThenText",
     [](TextScreen& s) {
         full_window(s);
         s.clear_screen();
         s.write_text("new");
     }},
    {"StepBackAndOverwrite",
     [](TextScreen& s) {
         // From 12345 the cursor steps back onto the 3, and the two blanks leave 1, 2, two blank
         // cells and the 5. Blanks written over glyphs must reach the terminal as changes.
         s.write_text("12345");
         for (int i = 0; i < 3; ++i) s.cursor_back();
         s.write_text("  ");
     }},
    {"MoreChangesThanTheLogKeeps",
     [](TextScreen& s) {
         // The bound follows CHANGES_KEPT, so the case still overruns the log if that constant
         // changes. The log alone then no longer tells what differs from the last frame.
         for (std::size_t i = 0; i < CHANGES_KEPT + 10; ++i) {
             s.write_text(std::string(1, static_cast<char>('a' + i % 26)));
             s.end_line();
         }
     }},
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class RendererFollowsChanges : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(RendererFollowsChanges, OnEveryTerminal) {
    for (const TerminalSetup& setup :
         {TerminalSetup{{25, 80}, false, false}, TerminalSetup{{25, 80}, false, false, true},
          TerminalSetup{{20, 60}, true, false}, TerminalSetup{{40, 132}, false, false, true}}) {
        SCOPED_TRACE(::testing::PrintToString(setup));
        // Each setup starts with its own screen, renderer and terminal, since the change has to
        // meet the same drawn picture on each.
        RenderedScreen t(setup);
        // A screen already drawn, with text on every row.
        full_window(t.screen);
        // This line end scrolls the full window once: the first row leaves and the prompt takes
        // the freed row 24. The changes therefore start on the bottom row, where a further line
        // end scrolls.
        t.screen.end_line();
        t.screen.write_text("the prompt? ");
        t.render();
        // No render happens inside the change, so the next frame has to carry its combined result
        // in one go.
        GetParam().change(t.screen);
        t.render();
        t.expect_shows_screen(GetParam().name);
        t.expect_same_as_full_redraw();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RendererFollowsChanges, ::testing::ValuesIn(CHANGE_CASES),
                         testing::CaseName{});

TEST(RendererOnTerminal, EveryCodeShowsAsItsGlyphAndTouchesNoState) {
    // The 256 codes fill rows 1 to 3 and 16 cells of row 4. The codes include ESC, BEL and the C1
    // controls; one sent raw would ring the bell, start a sequence or set a title, which the
    // checks after the picture would catch.
    RenderedScreen t({{25, 80}, false, false});
    std::string all(256, ' ');
    for (int code = 0; code < 256; ++code) all[code] = static_cast<char>(code);
    t.screen.write_text(all);
    t.render();
    t.expect_shows_screen("all codes");
    EXPECT_TRUE(t.terminal().all_default_colours());
    EXPECT_TRUE(t.terminal().all_plain_attributes());
    EXPECT_FALSE(t.terminal().title_set());
    EXPECT_FALSE(t.terminal().icon_name_set());
    EXPECT_EQ(t.terminal().bells(), 0);
    EXPECT_EQ(t.terminal().strings_seen(), 0);
    EXPECT_EQ(t.terminal().replies(), "");
    // Hiding the cursor in the first frame is the one mode change allowed. A mode set besides it
    // would have to be undone when the program ends.
    EXPECT_EQ(t.terminal().modes_seen(), std::vector<std::string>{"?25l"});
}

TEST(RendererOnTerminal, InvalidateRedrawsOverForeignContents) {
    RenderedScreen t({{30, 100}, false, false});
    t.screen.print_text("le jour");
    t.render();
    // Something else writes all over the terminal while the program is
    // stopped; then the program goes on.
    std::string foreign = "\x1b[H\x1b[31m";
    // The red set above is left on, so the redraw also has to reset the colours. Each row of 99
    // characters stops short of column 100 and its CR LF moves on; the thirtieth scrolls the
    // display.
    for (int r = 0; r < 30; ++r) foreign += std::string(99, '#') + "\r\n";
    t.feed_foreign(foreign);
    // Without this the renderer would still count on its own picture and send little more than the
    // cursor change, leaving the foreign text on view.
    t.invalidate();
    t.screen.set_cursor_visible(true);
    t.render();
    t.expect_shows_screen("after invalidate");
    EXPECT_TRUE(t.terminal().all_default_colours());
}

// Byte-exact cases: from a screen already rendered, one change costs exactly
// these bytes.
struct BytesCase {
    // prepare builds the screen that the first render puts on the terminal; change is what the
    // second render has to send. Left out, caps means that no capability is known.
    const char* name;
    std::function<void(TextScreen&)> prepare;
    std::function<void(TextScreen&)> change;
    std::string expected;
    TerminalCapabilities caps{};
};

// Row 24 is 20 characters long, so the cursor ends on row 24, column 21. The scroll cases count on
// that row, and their carriage returns bring the cursor back from that column.
void numbered_rows(TextScreen& s) {
    for (int r = 1; r <= WINDOW_ROWS; ++r) {
        s.write_text("row " + std::to_string(r) + " of the window");
        if (r < WINDOW_ROWS) s.end_line();
    }
}

void shown(TextScreen& s) { s.set_cursor_visible(true); }

// A question cycle's screen, its closing question answered 1.
void closing_question_answered(TextScreen& s) {
    // The octal \202 is the code 0x82 and ends after three digits. Written in hexadecimal, the
    // escape would take the e that follows as one more digit.
    for (const char* row : {"ann\202e? 1999", "mois? 12", "jour? 25", "samedi", "OUI (1) , NON (2) ? 1"}) {
        s.write_text(row);
        s.end_line();
    }
}

// On a full window the line end scrolls by one. Without SU, \"\\n\\n\\x1bM\\rx\" gets there
// through row 25: the first line feed moves down to it, the second scrolls, ESC M returns to row
// 24 and x is written there.
void one_more_row(TextScreen& s) {
    s.end_line();
    s.write_text("x");
}

// Scrolls twice and leaves x on row 23 and y on row 24. Through row 25 the x is written on that
// row first; two line feeds carry it up to row 23, then ESC M goes back to row 24 for the y. With
// SU the display scrolls by two at once and x is written in place.
void two_more_rows(TextScreen& s) {
    one_more_row(s);
    s.end_line();
    s.write_text("y");
}

void PrintTo(const BytesCase& x, std::ostream* os) { *os << x.name; }

class RendererBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(RendererBytes, ChangeCostsExactly) {
    const BytesCase& c = GetParam();
    // A terminal of 25 rows has the screen's row 25 on view, so these cases also tell what becomes
    // of that row in a scroll.
    Renderer renderer({25, 80}, c.caps);
    TextScreen screen;
    c.prepare(screen);
    (void)renderer.render(screen);
    // The first frame's bytes are dropped, so the comparison covers the cost of the change alone.
    c.change(screen);
    EXPECT_EQ(renderer.render(screen), c.expected);
}

const BytesCase BYTES_CASES[] = {
    {"TypedCharacterAlone",
     [](TextScreen& s) {
         shown(s);
         s.write_text("ann\202e? ");
     },
     [](TextScreen& s) { s.write_text("1"); }, "1"},
    {"NothingChanged", [](TextScreen& s) { s.write_text("abc"); }, [](TextScreen&) {}, ""},
    {"HiddenCursorFollowsTheScreenCursor", [](TextScreen& s) { s.write_text("abc"); },
     [](TextScreen& s) {
         // From row 1, column 4 the line end goes to row 2, column 1. The first step back returns
         // to column 80 of row 1 and the second reaches column 79. The row is the same as before,
         // so one column move is enough.
         s.end_line();
         s.cursor_back();
         s.cursor_back();
     },
     "\x1b[79G"},
    {"EraseStepBack",
     [](TextScreen& s) {
         // cursor_back moves without erasing: the 2 stays in its cell and a single backspace is
         // sent.
         shown(s);
         s.write_text("12");
     },
     [](TextScreen& s) { s.cursor_back(); }, "\b"},
    {"EraseStepBlank",
     [](TextScreen& s) {
         shown(s);
         s.write_text("12");
         s.cursor_back();
     },
     [](TextScreen& s) { s.write_text(" "); }, " "},
    {"NextRow", [](TextScreen& s) { s.write_text("abc"); },
     [](TextScreen& s) {
         // The CR is needed although a line feed came before it: without ONLCR the terminal would
         // stay in column 4.
         s.end_line();
         s.print_text("def");
     },
     "\n\rdef"},
    // Row 25 blank: the whole display scrolls and the cursor stays.
    {"OneRowScrollOverABlankRow25", numbered_rows,
     [](TextScreen& s) {
         // SU moves the whole display, row 25 included, which does no harm while that row is
         // blank. The cursor stays on row 24, so a carriage return is enough to reach the new
         // row's start.
         s.end_line();
         s.write_text("x");
     },
     "\x1b[S\rx", TerminalCapabilities{false, true}},
    {"OneRowScrollByALineFeedWithoutSu", numbered_rows,
     [](TextScreen& s) {
         // Without SU, a line feed scrolls on the bottom row of a scroll region. Setting the
         // region and resetting it both send the cursor home, hence the move to row 24 after each.
         s.end_line();
         s.write_text("x");
     },
     "\x1b[1;24r\x1b[24H\n\x1b[r\x1b[24Hx"},
    {"OneRowScrollHoldsRow25Out",
     [](TextScreen& s) {
         // Row 25 now holds text that may not move, so SU is confined to rows 1 to 24 and the
         // region is lifted afterwards.
         TextScreenSetup::write_on_row_25(s, "status");
         numbered_rows(s);
     },
     [](TextScreen& s) {
         s.end_line();
         s.write_text("x");
     },
     "\x1b[1;24r\x1b[S\x1b[r\x1b[24Hx", TerminalCapabilities{false, true}},
    // Without SU, where a line feed on row 25 scrolls, rows scroll in
    // through it: each but the last written there first.
    {"TwoRowScrollThroughRow25WithoutSu", numbered_rows, two_more_rows, "\n\rx\n\n\x1bM\ry",
     TerminalCapabilities{false, false, true}},
    {"OneRowScrollThroughRow25WithoutSu", numbered_rows, one_more_row, "\n\n\x1bM\rx",
     TerminalCapabilities{false, false, true}},
    {"TwoRowScrollBySuThoughALineFeedScrolls", numbered_rows, two_more_rows, "\x1b[2S\x1bM\rx\n\ry",
     TerminalCapabilities{false, true, true}},
    {"OneRowScrollBySuThoughALineFeedScrolls", numbered_rows, one_more_row, "\x1b[S\rx",
     TerminalCapabilities{false, true, true}},
    {"TwoRowScrollHoldsRow25OutWithoutSu",
     [](TextScreen& s) {
         // A line feed on row 25 would scroll here, but it would take the status text along. The
         // region is used instead, with the two line feeds given on row 24.
         TextScreenSetup::write_on_row_25(s, "status");
         numbered_rows(s);
     },
     two_more_rows, "\x1b[1;24r\x1b[24H\n\n\x1b[r\x1b[23Hx\n\ry", TerminalCapabilities{false, false, true}},
    {"ShowCursorInPlace", [](TextScreen& s) { s.write_text("abc"); }, shown, "\x1b[?25h"},
    {"HideCursor",
     [](TextScreen& s) {
         shown(s);
         s.write_text("abc");
     },
     [](TextScreen& s) { s.set_cursor_visible(false); }, "\x1b[?25l"},
    // After a clear the display is erased whole and the rows written since
    // go out as text, even where the terminal's rows start the same way.
    {"ClearThenText", numbered_rows,
     [](TextScreen& s) {
         // Erasing the display does not move the terminal's cursor, so the move home has to follow
         // before the x.
         s.clear_screen();
         s.print_text("x");
     },
     "\x1b[2J\x1b[Hx"},
    {"ClearThenTheOldRowsStart", closing_question_answered,
     [](TextScreen& s) {
         s.clear_screen();
         s.write_text("ann\202e? ");
     },
     "\x1b[2J\x1b[Hann\xC3\xA9"
     "e? "},
    {"ClearThenTheOldRowsStartWithRep", closing_question_answered,
     [](TextScreen& s) {
         // Knowing REP, SU and the scrolling line feed may not change the bytes of a cleared
         // frame.
         s.clear_screen();
         s.write_text("ann\202e? ");
     },
     "\x1b[2J\x1b[Hann\xC3\xA9"
     "e? ",
     TerminalCapabilities{true, true, true}},
    // Erasing from the cursor on would be shorter (ESC M, ED 0), but a clear
    // erases the whole display.
    {"ClearErasesTheDisplayWhereErasingFromTheCursorIsShorter",
     [](TextScreen& s) {
         // The row is an a, 38 blanks and a b. After the line end the cursor is on row 2, column
         // 1, so once the display is erased ESC M alone brings it home.
         std::string row(40, ' ');
         row.front() = 'a';
         row.back() = 'b';
         s.write_text(row);
         s.end_line();
     },
     [](TextScreen& s) { s.clear_screen(); }, "\x1b[2J\x1bM"},
    {"LastColumnThenAbsoluteMove",
     [](TextScreen& s) {
         // The b fills column 80 and the screen's cursor goes on to row 2, column 1. The line feed
         // and the carriage return take the terminal's cursor there without relying on its own
         // wrap.
         shown(s);
         s.write_text(std::string(79, 'a'));
     },
     [](TextScreen& s) { s.write_text("b"); }, "b\n\r"},
    {"LastCellOfTheWindow",
     [](TextScreen& s) {
         // 20 + 59 = 79 characters put the cursor at column 80. The z fills the window's last cell
         // and the screen's cursor stays on that column, where the move to column 80 puts the
         // terminal's.
         numbered_rows(s);
         s.write_text(std::string(59, '.'));
         shown(s);
     },
     [](TextScreen& s) { s.write_text("z"); }, "z\x1b[80G"},
    {"RepeatWhenKnown", [](TextScreen&) {}, [](TextScreen& s) { s.write_text(std::string(40, '-')); },
     "-\x1b[39b", TerminalCapabilities{true}},
    {"RepeatOnlyAscii", [](TextScreen&) {}, [](TextScreen& s) { s.write_text(std::string(4, '\xCD')); },
     "\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90", TerminalCapabilities{true}},
    {"NoRepeatByDefault", [](TextScreen&) {}, [](TextScreen& s) { s.write_text(std::string(40, '-')); },
     std::string(40, '-')},
    {"CodesGoOutAsGlyphs", [](TextScreen&) {},
     [](TextScreen& s) { s.write_text(std::string("\x1b\x07\x9b\x0a\x00", 5)); },
     // Code 0 is an empty cell: the blank that rewrites it moves the cursor on.
     "\xE2\x86\x90\xE2\x80\xA2\xC2\xA2\xE2\x97\x99 "},
};

INSTANTIATE_TEST_SUITE_P(Cases, RendererBytes, ::testing::ValuesIn(BYTES_CASES), testing::CaseName{});

TEST(RendererBytes, FirstRenderErasesAndStatesTheCursor) {
    TextScreen screen;
    // The colours are reset before the erase, as many terminals fill erased cells with the current
    // background. Resetting the scroll region sends the cursor home, so a blank screen needs no
    // move.
    EXPECT_EQ(Renderer().render(screen), "\x1b[m\x1b[r\x1b[2J\x1b[?25l");
    screen.set_cursor_visible(true);
    EXPECT_EQ(Renderer().render(screen), "\x1b[m\x1b[r\x1b[2J\x1b[?25h");
}

// The terminal's setup hid the cursor; the restore after the last frame shows
// it: neither is stated again.
TEST(RendererBytes, CursorModeLeftToSetupAndRestore) {
    Renderer renderer;
    // Tells the renderer what the setup has already sent, so the first frame carries no cursor
    // mode.
    renderer.note_cursor_hidden();
    TextScreen screen;
    screen.write_text("a");
    EXPECT_EQ(renderer.render(screen), "\x1b[m\x1b[r\x1b[2Ja");
    screen.set_cursor_visible(true);
    screen.write_text("b");
    // final_frame sends the new text without the cursor mode, though the screen now shows its
    // cursor. It does not count the cursor as shown either: the ordinary render that follows still
    // states it.
    EXPECT_EQ(renderer.final_frame(screen), "b");
    EXPECT_EQ(renderer.render(screen), "\x1b[?25h");
}

// The terminal's setup reset the colours: the first redraw does not reset
// them again; once the terminal's contents are unknown, a redraw does.
TEST(RendererBytes, ColoursLeftToSetupUntilTheTerminalIsUnknown) {
    Renderer renderer;
    renderer.note_cursor_hidden();
    renderer.note_default_colours();
    TextScreen screen;
    screen.write_text("a");
    EXPECT_EQ(renderer.render(screen), "\x1b[r\x1b[2Ja");
    // Takes back what was noted about the colours. The hidden cursor is noted again below, so the
    // frame differs from the first by the colour reset alone.
    renderer.invalidate();
    renderer.note_cursor_hidden();
    EXPECT_EQ(renderer.render(screen), "\x1b[m\x1b[r\x1b[2Ja");
}

// The frame after a clear, on a terminal that showed the old screen: the
// terminal is blank before the first glyph of the new row is written, and the
// row is there once the frame is in. A terminal's screen reader, told only
// what changed, hears the row.
TEST(RendererBytes, RowsWrittenAfterAClearGoOutAsText) {
    // The literal is split because a hexadecimal escape would take the e as one more digit.
    const std::string row =
        "ann\xC3\xA9"
        "e? ";
    for (const TerminalSetup& setup :
         {TerminalSetup{{25, 80}, false, false}, TerminalSetup{{25, 80}, true, true, true, true},
          TerminalSetup{{24, 80}, false, false, true}, TerminalSetup{{8, 60}, true, false}}) {
        SCOPED_TRACE(::testing::PrintToString(setup));
        Renderer renderer(setup.size, setup.caps());
        VTermScreen terminal(setup.size.rows, setup.size.columns);
        TextScreen screen;
        numbered_rows(screen);
        // The line end puts the closing rows below the numbered ones, so that the terminal is full
        // of old text before the clear.
        screen.end_line();
        closing_question_answered(screen);
        terminal.feed(renderer.render(screen));
        // Makes sure the old screen is really on view, on the terminal of 8 rows too; otherwise
        // the blank rows checked below would prove nothing.
        ASSERT_EQ(terminal.row(terminal.cursor_row() - 1), "OUI (1) , NON (2) ? 1");
        screen.clear_screen();
        screen.write_text("ann\202e? ");
        const std::string frame = renderer.render(screen);
        // Cuts the frame where the new row's bytes begin, so the terminal can be looked at between
        // the erase and the text. The bytes must be in one piece: a row sent in parts would not be
        // found.
        const std::size_t text = frame.find(row);
        // Stops here when the row is missing, as substr from npos would throw.
        ASSERT_NE(text, std::string::npos) << ::testing::PrintToString(frame);
        terminal.feed(std::string_view(frame).substr(0, text));
        for (int r = 1; r <= setup.size.rows; ++r) EXPECT_EQ(terminal.row(r), "") << "row " << r;
        terminal.feed(std::string_view(frame).substr(text));
        EXPECT_EQ(terminal.row(1), "ann\u00E9e?");
        // Seven characters were written, the last a blank that row() does not return, so the
        // cursor stands at column 8.
        EXPECT_EQ(terminal.cursor_column(), 8);
    }
}

// A hidden cursor is moved with each render, so the end has nothing to move.
TEST(RendererBytes, HiddenCursorIsInPlaceForTheEnd) {
    Renderer renderer;
    TextScreen screen;
    screen.write_text("abc");
    (void)renderer.render(screen);
    // Two line ends go from row 1, column 4 to row 3, column 1, and the frame already holds that
    // move. end_position then has nothing left to send.
    screen.end_line();
    screen.end_line();
    EXPECT_EQ(renderer.render(screen), "\n\n\r");
    EXPECT_EQ(renderer.end_position(screen), "");
}

// In an 8-bit set each glyph is its byte there, or "?"; the cost of a cell is
// one byte, and only ASCII is repeated with REP.
TEST(RendererBytes, GlyphsInAnEightBitSet) {
    // Entries not filled in below stay 0. Printable ASCII stands for itself.
    EightBitBytes bytes{};
    for (std::size_t code = 0x20; code < 0x7F; ++code) bytes[code] = static_cast<std::uint8_t>(code);
    bytes[0x82] = 0xE9;  // é
    bytes[0xBC] = 0x9D;  // ╝ at a C1 control's byte: never written
    const Charset latin = Charset::eight_bit(bytes);
    // REP is known here, so the ten dashes at the end become one dash and nine repeats, while the
    // six \\x82 in a row go out as six single bytes.
    Renderer renderer(TerminalSize{25, 80}, TerminalCapabilities{true, false}, latin);
    renderer.note_cursor_hidden();
    TextScreen screen;
    screen.write_text(
        "ann\x82"
        "e\xBC\xBC\x82\x82\x82\x82\x82\x82----------");
    EXPECT_EQ(renderer.render(screen),
              "\x1b[m\x1b[r\x1b[2Jann\xE9"
              "e??\xE9\xE9\xE9\xE9\xE9\xE9-\x1b[9b");
}

}  // namespace
}  // namespace velorim::testing
