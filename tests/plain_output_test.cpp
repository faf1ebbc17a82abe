// SPDX-License-Identifier: MIT
// Plain output: what the console's screens leave on a pipe.
#include "console/plain_output.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/case_name.hpp"
#include "support/scripted_console.hpp"

namespace velorim::testing {
namespace {

// Runs console operations with PlainPages and returns all it wrote.
std::string plain_run(const std::function<void(Console&)>& body) {
    // Declared before pages, whose callback holds a reference to it: locals are destroyed in
    // reverse order, so the string outlives the callback.
    std::string written;
    PlainPages pages([&](std::string_view bytes) { written += bytes; });
    OutputDisplay display(pages);
    testing::ScriptedKeys keys;
    Console console(keys, display);
    // The program's end arrives as a ProgramEnd exception, and catching it lets the gathered text
    // be returned. Another exception passes through and fails the test.
    try {
        console.start_console();
        body(console);
        console.end_program();
    } catch (const ProgramEnd&) {
    }
    return written;
}

struct PlainCase {
    const char* name;
    std::function<void(Console&)> body;
    std::string expected;
};

void PrintTo(const PlainCase& x, std::ostream* os) { *os << x.name; }

class PlainOutput : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainOutput, WritesTheScreensAsText) { EXPECT_EQ(plain_run(GetParam().body), GetParam().expected); }

const PlainCase CASES[] = {
    {"OneScreenAtTheEnd",
     [](Console& c) {
         // Row 2 is blank but lies between two texts, so it stays as an empty line. The blanks
         // that end row 3 and the blank rows below it are left out.
         c.print_text("annee? 1999");
         c.end_line();
         c.end_line();
         c.print_text("samedi   ");
         c.end_line();
         c.end_line();
     },
     "annee? 1999\n\nsamedi\n"},
    {"FormFeedOnlyBetweenTwoScreens",
     [](Console& c) {
         // This clear meets a blank screen and writes nothing. The form feed waits for a later
         // screen with text, so none trails the last one.
         c.clear_screen();
         c.print_text("first");
         c.clear_screen();
         c.print_text("second");
     },
     "first\n\f\nsecond\n"},
    {"BlankScreensWriteNothing",
     [](Console& c) {
         c.clear_screen();
         c.clear_screen();
         c.print_text("one");
         c.clear_screen();
         c.clear_screen();
         c.print_text("two");
         c.clear_screen();
     },
     "one\n\f\ntwo\n"},
    {"AllBlankScreen", [](Console& c) { c.print_text("     "); }, ""},
    {"GlyphsNotControls",
     [](Console& c) {
         c.write_text(std::string("\x82t\x88\x0a\x07", 5));
         c.write_text(std::string(1, '\0'));
         c.write_text("x");
     },
     "\xC3\xA9t\xC3\xAA\xE2\x97\x99\xE2\x80\xA2 x\n"},
    {"FullWidthRowsAndRow25",
     [](Console& c) {
         // The dashes fill row 1 and the thirty line ends scroll them away. The z lands on row 24,
         // below 23 blank rows, hence the 23 line feeds expected.
         c.print_text(std::string(80, '-'));
         for (int i = 0; i < 30; ++i) c.end_line();
         c.write_text("z");
     },
     std::string(23, '\n') + "z\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlainOutput, ::testing::ValuesIn(CASES), testing::CaseName{});

TEST(PlainOutputUpdate, WritesNothingUntilAClearOrTheEnd) {
    std::string written;
    PlainPages pages([&](std::string_view bytes) { written += bytes; });
    TextScreen screen;
    screen.print_text("texte");
    pages.follow(screen);
    // A draw on its own must leave the pipe untouched, as the same screen may still change.
    pages.present(screen);
    EXPECT_EQ(written, "");
    pages.finish(screen, true);
    EXPECT_EQ(written, "texte\n");
}

}  // namespace
}  // namespace velorim::testing
