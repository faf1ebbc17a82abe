// SPDX-License-Identifier: MIT
#include "console/console.hpp"

#include <gtest/gtest.h>

#include "support/scripted_console.hpp"

namespace velorim::testing {
namespace {

// Runs short scripts against a Console held by ScriptedConsole, then inspects the screen, the
// display's records and the exit status. The run returns -1 when the script comes back without
// ending the program, 6 after the overflow report and 0 when the keys run out.
TEST(Console, StartHidesTheCursorAndLeavesItAtTheTopLeft) {
    ScriptedConsole sc;
    EXPECT_EQ(sc.run([](Console& c) {
        c.start_console();
        EXPECT_FALSE(c.screen().cursor_visible());
        EXPECT_EQ(c.screen().cursor_row(), 1);
        EXPECT_EQ(c.screen().cursor_column(), 1);
    }),
              -1);
}

TEST(Console, ErrorReportIsOneRowOnTheNextRowAndEndsWithItsNumber) {
    ScriptedConsole sc;
    const int status = sc.run([](Console& c) {
        c.write_text("ann\202e? 1E40");
        c.end_line();
        c.report_error(ERROR_OVERFLOW, 3);
    });
    EXPECT_EQ(status, 6);
    EXPECT_EQ(sc.row(2), "");
    EXPECT_EQ(sc.row(3), "Error 6 at pgm-ctr: 3");
    EXPECT_EQ(sc.console.screen().cursor_row(), 3);
    // The report's 21 characters fill columns 1 to 21, leaving the cursor just after them.
    EXPECT_EQ(sc.console.screen().cursor_column(), 22);
    EXPECT_EQ(sc.display.finishes, 1);
}

TEST(Console, KeysAreTakenOldestFirstAndTheirEndEndsTheProgram) {
    ScriptedConsole sc;
    sc.keys.type("ab");
    const int status = sc.run([](Console& c) {
        c.wait_key();
        EXPECT_EQ(c.read_key().code, 'b');
        // The wait took 'a' and the read 'b', so this call finds no key and ends the program.
        c.read_key();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sc.display.finishes, 1);
}

TEST(Console, TheScreenBeforeAClearIsShownBeforeItIsBlanked) {
    ScriptedConsole sc;
    sc.run([](Console& c) {
        c.print_text("x");
        c.clear_screen();
    });
    // A count of 0 shows that the copy was taken before the clear.
    EXPECT_EQ(sc.display.before_clear.clear_count(), 0U);
    EXPECT_EQ(testing::row_text(sc.display.before_clear, 1), "x");
    EXPECT_EQ(sc.row(1), "");
}

}  // namespace
}  // namespace velorim::testing
