// SPDX-License-Identifier: MIT
// The console probe on a real pseudo-terminal: what the user sees in a
// terminal emulator, the modes the terminal is left in, and how the program
// ends, for every way out.
#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.hpp"
#include "support/pty_session.hpp"
#include "support/terminal_checks.hpp"
#include "support/text_rows.hpp"

namespace velorim::testing {
namespace {

const std::string PROBE = VELORIM_CONSOLE_PROBE;

const std::string RULER = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
// 01h, 07h, 0Dh, 82h and 88h as their code page 437 glyphs.
const std::string CODES_ROW = "codes: \u263A\u2022\u266A\u00E9\u00EA end";
const std::vector<std::string> PROBE_ROWS{"console probe", RULER, CODES_ROW, "q ends, e reports an error"};
constexpr int FIRST_KEY_ROW = 5;

// The probe's screen, with `keys` rows of keys below it and blanks
// everywhere else, drawn from the left of a terminal of this size: from its
// top, but on fewer than 25 rows from the row that puts the cursor's row
// (`cursor_row`) last once it is below them.
std::vector<std::string> expected_rows(int rows, int columns, const std::vector<std::string>& keys = {},
                                       int cursor_row = 1) {
    std::vector<std::string> screen = PROBE_ROWS;
    screen.insert(screen.end(), keys.begin(), keys.end());
    screen.resize(static_cast<std::size_t>(std::max(rows, 25)));
    if (rows < 25 && cursor_row > rows) screen.erase(screen.begin(), screen.begin() + (cursor_row - rows));
    screen.resize(static_cast<std::size_t>(rows));
    for (std::string& row : screen) row = trimmed(first_columns(row, columns));
    return screen;
}

// A probe started and showing its first screen.
struct Probe {
    explicit Probe(const PtyOptions& options = {})
        : rows(options.rows), columns(options.columns), session(PROBE, options) {}
    int rows;
    int columns;
    PtySession session;
    bool ready() { return session.wait_for_row(4, PROBE_ROWS[3]); }
};

// ---------------------------------------------------------------------------
// Every way out gives the terminal back exactly as it was found.

struct WayOut {
    const char* name;
    const char* keys;  // typed, when no signal is sent
    int signal_sent;
    ProcessEnd end;
};

void PrintTo(const WayOut& value, std::ostream* out) { *out << value.name; }

const WayOut WAYS_OUT[] = {
    {"normal_end", "q", 0, {true, 0, 0}},           {"error_report", "e", 0, {true, 6, 0}},
    {"exception", "t", 0, {true, 70, 0}},           {"sigterm", "", SIGTERM, {false, -1, SIGTERM}},
    {"sighup", "", SIGHUP, {false, -1, SIGHUP}},    {"sigint", "", SIGINT, {false, -1, SIGINT}},
    {"sigquit", "", SIGQUIT, {false, -1, SIGQUIT}},
};

class EveryWayOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(EveryWayOut, GivesTheTerminalBack) {
    const WayOut& way = GetParam();
    Probe probe;
    ASSERT_TRUE(probe.ready()) << probe.session.output();
    expect_raw_modes(probe.session.modes());
    EXPECT_FALSE(probe.session.screen().cursor_visible());
    EXPECT_FALSE(autowrap_on(probe.session));

    if (way.signal_sent != 0) {
        probe.session.send_signal(way.signal_sent);
    } else {
        probe.session.type(way.keys);
    }
    const std::optional<ProcessEnd> end = probe.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->exited, way.end.exited);
    EXPECT_EQ(end->status, way.end.status);
    EXPECT_EQ(end->signal, way.end.signal);

    expect_same_modes(probe.session.modes(), probe.session.modes_at_start());
    EXPECT_TRUE(probe.session.screen().cursor_visible());
    EXPECT_EQ(shown_rows(probe.session, 4), PROBE_ROWS) << "the last screen stays visible";
    EXPECT_TRUE(autowrap_on(probe.session));
}

// A fault is told on standard error once the terminal is given back.
TEST(ProgramFault, IsToldAfterTheTerminalIsGivenBack) {
    Probe probe;
    ASSERT_TRUE(probe.ready());
    probe.session.type("t");
    const std::optional<ProcessEnd> end = probe.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 70);
    const std::string& output = probe.session.output();
    const std::size_t message = output.find("velorim: probe failure");
    ASSERT_NE(message, std::string::npos) << output;
    EXPECT_LT(output.rfind("\x1b[?7h"), message);
    EXPECT_EQ(probe.session.row(FIRST_KEY_ROW), "velorim: probe failure") << "said where the cursor stood";
}

INSTANTIATE_TEST_SUITE_P(Console, EveryWayOut, ::testing::ValuesIn(WAYS_OUT), CaseName{});

// The screen found at start stays as it is until the program clears it.
TEST(ProgramStart, TakesTheScreenAsItIs) {
    PtyOptions options;
    options.environment.push_back("PROBE_WAIT_FIRST=1");
    Probe probe(options);
    probe.session.screen().feed("$ earlier output\r\n$ probe\r\n");
    ASSERT_TRUE(probe.session.wait_until([&] { return (probe.session.modes().c_lflag & ICANON) == 0; }));
    ASSERT_TRUE(probe.session.wait_until([&] { return !probe.session.screen().cursor_visible(); }));
    EXPECT_EQ(probe.session.row(1), "$ earlier output");
    EXPECT_EQ(probe.session.row(2), "$ probe");
    probe.session.type(" ");
    EXPECT_TRUE(shows(probe.session, expected_rows(25, 80)));
    probe.session.type("q");
    ASSERT_TRUE(probe.session.wait_for_end());
}

// The shell's prompt comes where the console's cursor stands.
TEST(ProgramEnd, LeavesTheCursorOnTheScreenCursor) {
    Probe probe;
    ASSERT_TRUE(probe.ready());
    probe.session.type("e");
    ASSERT_TRUE(probe.session.wait_for_end());
    const std::string report = "Error 6 at pgm-ctr: 12";
    EXPECT_EQ(trimmed(probe.session.row(FIRST_KEY_ROW)), "") << "the report's line end leaves a row empty";
    EXPECT_EQ(trimmed(probe.session.row(FIRST_KEY_ROW + 1)), report);
    EXPECT_EQ(probe.session.screen().cursor_row(), FIRST_KEY_ROW + 1);
    EXPECT_EQ(probe.session.screen().cursor_column(), static_cast<int>(report.size()) + 1);
}

TEST(ProgramEnd, NormalEndLeavesTheCursorBelowTheLastRow) {
    Probe probe;
    ASSERT_TRUE(probe.ready());
    probe.session.type("xq");
    ASSERT_TRUE(probe.session.wait_for_end());
    EXPECT_EQ(trimmed(probe.session.row(FIRST_KEY_ROW)).substr(0, 7), "key 78 ");
    EXPECT_EQ(probe.session.screen().cursor_row(), FIRST_KEY_ROW + 1);
    EXPECT_EQ(probe.session.screen().cursor_column(), 1);
}

// ---------------------------------------------------------------------------
// The 80 x 25 screen from the top-left, whatever the terminal's size.

struct Size {
    int rows;
    int columns;
};

void PrintTo(const Size& value, std::ostream* out) { *out << value.columns << 'x' << value.rows; }

class TerminalSizes : public ::testing::TestWithParam<Size> {};

TEST_P(TerminalSizes, ShowTheScreenFromTheTopLeft) {
    const Size size = GetParam();
    PtyOptions options;
    options.rows = size.rows;
    options.columns = size.columns;
    Probe probe(options);
    ASSERT_TRUE(probe.ready()) << probe.session.output();
    EXPECT_TRUE(shows(probe.session, expected_rows(size.rows, size.columns)));
    probe.session.type("q");
    ASSERT_TRUE(probe.session.wait_for_end());
}

INSTANTIATE_TEST_SUITE_P(Console, TerminalSizes, ::testing::Values(Size{25, 80}, Size{40, 132}, Size{26, 81}),
                         [](const auto& test) {
                             return std::to_string(test.param.columns) + "x" +
                                    std::to_string(test.param.rows);
                         });

TEST(TerminalResize, SmallerShowsWhatFitsAndGrowingBackShowsAll) {
    Probe probe;
    ASSERT_TRUE(probe.ready());
    probe.session.type("ab");
    ASSERT_TRUE(probe.session.wait_until(
        [&] { return probe.session.row(FIRST_KEY_ROW + 1).substr(0, 7) == "key 62 "; }));
    const std::vector<std::string> keys{probe.session.row(FIRST_KEY_ROW),
                                        probe.session.row(FIRST_KEY_ROW + 1)};
    ASSERT_EQ(probe.session.screen().cursor_row(), FIRST_KEY_ROW + 2);

    probe.session.resize(5, 40);
    EXPECT_TRUE(shows(probe.session, expected_rows(5, 40, keys, FIRST_KEY_ROW + 2)));
    EXPECT_EQ(probe.session.screen().cursor_row(), 5);
    probe.session.resize(25, 80);
    EXPECT_TRUE(shows(probe.session, expected_rows(25, 80, keys)));
    probe.session.type("q");
    ASSERT_TRUE(probe.session.wait_for_end());
}

TEST(TerminalResize, StartedSmallShowsAllOnceGrown) {
    PtyOptions options;
    options.rows = 3;
    options.columns = 20;
    Probe probe(options);
    // The cursor stands on row 5, below the probe's rows: rows 3 to 5 show.
    ASSERT_TRUE(probe.session.wait_for_row(2, "q ends, e reports an"));
    EXPECT_TRUE(shows(probe.session, expected_rows(3, 20, {}, FIRST_KEY_ROW)));
    probe.session.resize(25, 80);
    EXPECT_TRUE(shows(probe.session, expected_rows(25, 80)));
    probe.session.type("q");
    ASSERT_TRUE(probe.session.wait_for_end());
}

// A new size is drawn at once, not at the next key: the emulator's screen is
// wiped before the resize, and the program alone must bring it back.
TEST(TerminalResize, RedrawsWithoutWaitingForAKey) {
    Probe probe;
    ASSERT_TRUE(probe.ready());
    probe.session.screen().feed("\x1b[H\x1b[2J");
    probe.session.resize(30, 90);
    EXPECT_TRUE(shows(probe.session, expected_rows(30, 90)));
    probe.session.type("q");
    ASSERT_TRUE(probe.session.wait_for_end());
}

// ---------------------------------------------------------------------------
// Keys the terminal would otherwise act on arrive as keys.

struct TypedKey {
    const char* name;
    const char* bytes;
    const char* shown;  // the start of the probe's row for it
};

void PrintTo(const TypedKey& value, std::ostream* out) { *out << value.name; }

const TypedKey CONTROL_KEYS[] = {
    {"ctrl_c", "\x03", "key 03 "},         {"ctrl_z", "\x1a", "key 1A "},
    {"ctrl_s", "\x13", "key 13 "},         {"ctrl_q", "\x11", "key 11 "},
    {"ctrl_backslash", "\x1c", "key 1C "}, {"ctrl_v", "\x16", "key 16 "},
    {"carriage_return", "\r", "key 0D "},
};

class ControlKeys : public ::testing::TestWithParam<TypedKey> {};

TEST_P(ControlKeys, ArriveAsKeysAndTheProgramGoesOn) {
    Probe probe;
    ASSERT_TRUE(probe.ready());
    probe.session.type(GetParam().bytes);
    probe.session.type("x");
    ASSERT_TRUE(probe.session.wait_until([&] {
        return probe.session.row(FIRST_KEY_ROW + 1).substr(0, 7) == "key 78 ";
    })) << probe.session.output();
    EXPECT_EQ(probe.session.row(FIRST_KEY_ROW).substr(0, 7), GetParam().shown);
    probe.session.type("q");
    const std::optional<ProcessEnd> end = probe.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->status, 0);
}

INSTANTIATE_TEST_SUITE_P(Console, ControlKeys, ::testing::ValuesIn(CONTROL_KEYS), CaseName{});

// Keys typed before the program has taken the terminal are not lost.
TEST(TypedAhead, KeysTypedAtOnceAreKept) {
    Probe probe;
    probe.session.type("xq");
    const std::optional<ProcessEnd> end = probe.session.wait_for_end();
    ASSERT_TRUE(end.has_value()) << probe.session.output();
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(probe.session.row(FIRST_KEY_ROW).substr(0, 7), "key 78 ");
}

// ---------------------------------------------------------------------------
// A terminal that goes away ends the program.

TEST(HangUp, EndsTheProgram) {
    Probe probe;
    ASSERT_TRUE(probe.ready());
    probe.session.hang_up();
    const std::optional<ProcessEnd> end = probe.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    // The hang-up signal and the failing read race: either ends it.
    const bool by_signal = !end->exited && end->signal == SIGHUP;
    const bool by_read = end->exited && end->status == 0;
    EXPECT_TRUE(by_signal || by_read) << end->exited << " " << end->status << " " << end->signal;
}

// Under nohup the hang-up signal is ignored: the failing read ends the
// program instead.
TEST(HangUp, EndsTheProgramWhenSighupIsIgnored) {
    PtyOptions options;
    options.ignored_signals = {SIGHUP};
    Probe probe(options);
    ASSERT_TRUE(probe.ready());
    probe.session.hang_up();
    const std::optional<ProcessEnd> end = probe.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->exited);
}

// ---------------------------------------------------------------------------
// Stopped from outside: the terminal is given back while the program is
// stopped, taken again and redrawn when it goes on.

TEST(StopAndContinue, GivesTheTerminalBackWhileStoppedAndRedrawsAfter) {
    Probe probe;
    ASSERT_TRUE(probe.ready());
    probe.session.send_signal(SIGTSTP);
    ASSERT_TRUE(probe.session.wait_for_stop());
    ASSERT_TRUE(probe.session.wait_until([&] { return probe.session.screen().cursor_visible(); }));
    expect_same_modes(probe.session.modes(), probe.session.modes_at_start());

    // Meanwhile the shell writes on the screen, and the terminal changes size.
    probe.session.screen().feed("\x1b[H\x1b[2J[1]+  Stopped\r\n$ ");
    probe.session.resize(30, 100);
    probe.session.send_signal(SIGCONT);
    ASSERT_TRUE(probe.session.wait_for_continue());
    EXPECT_TRUE(shows(probe.session, expected_rows(30, 100)));
    EXPECT_FALSE(probe.session.screen().cursor_visible());
    expect_raw_modes(probe.session.modes());

    probe.session.type("x");
    EXPECT_TRUE(
        probe.session.wait_until([&] { return probe.session.row(FIRST_KEY_ROW).substr(0, 7) == "key 78 "; }));
    probe.session.type("q");
    const std::optional<ProcessEnd> end = probe.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    expect_same_modes(probe.session.modes(), probe.session.modes_at_start());
}

// Stopped by SIGSTOP, which it cannot see: on SIGCONT it takes the terminal
// again and redraws.
TEST(StopAndContinue, TakesTheTerminalAgainAfterAStopItDidNotSee) {
    Probe probe;
    ASSERT_TRUE(probe.ready());
    probe.session.send_signal(SIGSTOP);
    ASSERT_TRUE(probe.session.wait_for_stop());
    probe.session.screen().feed("\x1b[H\x1b[2J\x1b[?25h");
    probe.session.send_signal(SIGCONT);
    ASSERT_TRUE(probe.session.wait_for_continue());
    EXPECT_TRUE(shows(probe.session, expected_rows(25, 80)));
    EXPECT_FALSE(probe.session.screen().cursor_visible());
    probe.session.type("q");
    ASSERT_TRUE(probe.session.wait_for_end());
}

// ---------------------------------------------------------------------------
// Without a terminal to draw on: plain text, no control sequence at all.

struct PlainRun {
    const char* name;
    const char* input;  // as printf's format
    int status;
    std::vector<std::string> lines;  // found in the output, in this order
};

void PrintTo(const PlainRun& value, std::ostream* out) { *out << value.name; }

const PlainRun PLAIN_RUNS[] = {
    {"keys_then_q", "x\\nq\\n", 0, {"console probe", "q ends, e reports an error", "key 78 ", "key 0D "}},
    {"error_report", "e", 6, {"Error 6 at pgm-ctr: 12"}},
    {"end_of_input", "x", 0, {"key 78 "}},
};

class PlainOutput : public ::testing::TestWithParam<PlainRun> {};

TEST_P(PlainOutput, HasNoControlSequence) {
    const PlainRun& run = GetParam();
    const PipedRun result =
        run_piped("printf '" + std::string(run.input) + "' | TERM=xterm-256color " + PROBE);
    EXPECT_EQ(result.status, run.status);
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << result.output;
    std::size_t at = 0;
    for (const std::string& line : run.lines) {
        at = result.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << "missing \"" << line << "\" in:\n" << result.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Console, PlainOutput, ::testing::ValuesIn(PLAIN_RUNS), CaseName{});

TEST(PlainOutput, CrLfCountsAsOneEnter) {
    const PipedRun result = run_piped("printf 'x\\r\\nq' | " + PROBE);
    EXPECT_EQ(result.output.find("key 0D", result.output.find("key 0D") + 1), std::string::npos)
        << result.output;
}

// TERM=dumb on a terminal: single keys in, text printed as a teletype prints
// it, the modes given back.
TEST(DumbTerminal, GetsPlainTextAndRawKeys) {
    PtyOptions options;
    options.environment = {"TERM=dumb"};
    Probe probe(options);
    ASSERT_TRUE(probe.session.wait_until([&] { return (probe.session.modes().c_lflag & ICANON) == 0; }));
    probe.session.type("xq");
    const std::optional<ProcessEnd> end = probe.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    const std::string& output = probe.session.output();
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
    EXPECT_NE(output.find("q ends, e reports an error\r\nkey 78 "), std::string::npos) << output;
    expect_same_modes(probe.session.modes(), probe.session.modes_at_start());
}

// Keys from the terminal, plain text into a pipe (as under "| tee log"): the
// screen is drawn on the terminal all the same, and given back as found.
TEST(PipedOutput, GetsPlainTextWhileTheTerminalShowsTheScreen) {
    PtyOptions options;
    options.piped_output = true;
    Probe probe(options);
    ASSERT_TRUE(probe.session.wait_until([&] { return (probe.session.modes().c_lflag & ICANON) == 0; }));
    probe.session.type("x");
    ASSERT_TRUE(probe.session.wait_until([&] {
        for (int row = 1; row <= 25; ++row)
            if (probe.session.row(row).find("key 78 ") != std::string::npos) return true;
        return false;
    })) << "the key's report drawn before the end";
    EXPECT_EQ(probe.session.piped_output().find("key 78 "), std::string::npos) << "no page written yet";
    probe.session.type("q");
    const std::optional<ProcessEnd> end = probe.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    ASSERT_TRUE(probe.session.wait_until(
        [&] { return probe.session.piped_output().find("key 78 ") != std::string::npos; }));
    EXPECT_EQ(probe.session.piped_output().find('\x1b'), std::string::npos);
    expect_same_modes(probe.session.modes(), probe.session.modes_at_start());
}

// Keys from a pipe, the screen on a terminal.
TEST(PipedKeys, DrawTheScreenFromTheBytes) {
    PtyOptions options;
    options.piped_input = "x\nq";
    Probe probe(options);
    const std::optional<ProcessEnd> end = probe.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(shown_rows(probe.session, 4), PROBE_ROWS);
    EXPECT_EQ(probe.session.row(FIRST_KEY_ROW).substr(0, 7), "key 78 ");
    EXPECT_EQ(probe.session.row(FIRST_KEY_ROW + 1).substr(0, 7), "key 0D ");
    expect_same_modes(probe.session.modes(), probe.session.modes_at_start());
    EXPECT_TRUE(probe.session.screen().cursor_visible());
}

}  // namespace
}  // namespace velorim::testing
