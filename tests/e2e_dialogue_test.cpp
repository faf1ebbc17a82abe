// SPDX-License-Identifier: MIT
// The velorim program itself, end to end. Each dialogue case under
// tests/dialogue/ is typed on an 80 x 25 pseudo-terminal the way xterm sends
// its keys, and the screen that libvterm shows must be the case's screen; the
// same cases read from a pipe must end on the same screen as plain text, and
// typed on the terminal with the output piped, show on the terminal and end
// in the pipe as plain text. A few
// runs that only a real terminal shows come after: keys typed before the
// program has taken the terminal, keys the terminal would otherwise act on,
// and the scripted sessions that the README and doc/usage.md show.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/case_name.hpp"
#include "support/dialogue_case.hpp"
#include "support/dialogue_on_terminal.hpp"
#include "support/pty_session.hpp"
#include "support/terminal_checks.hpp"

namespace velorim::testing {
namespace {

const std::string PROGRAM = VELORIM_PROGRAM;

// Raw mode is on: from now on typed bytes reach the program as keys.
bool took_the_terminal(PtySession& session) {
    return session.wait_until([&] { return (session.modes().c_lflag & ICANON) == 0; });
}

DialogueCase named_case(const std::string& name) {
    return read_dialogue_case(std::string(DIALOGUE_CASES_DIR) + "/" + name + ".case");
}

std::string joined_lines(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

// ---------------------------------------------------------------------------
// The dialogue cases on a terminal.

class CasesOnATerminal : public ::testing::TestWithParam<DialogueCase> {};

// A case that waits is left waiting, with its screen and cursor, in raw mode;
// a signal then ends it and the terminal's modes come back.
void check_waiting(PtySession& session, const DialogueCase& c) {
    expect_waiting_on_case(session, c);
    expect_raw_modes(session.modes());

    session.send_signal(SIGTERM);
    const std::optional<ProcessEnd> end = session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->signal, SIGTERM);
    expect_same_modes(session.modes(), session.modes_at_start());
}

// A case that ends leaves its last screen, the terminal's cursor shown where
// the screen's cursor stood, autowrap on and the modes as they were found.
void check_ended(PtySession& session, const DialogueCase& c) {
    expect_ended_on_case(session, c);
    EXPECT_TRUE(autowrap_on(session));
    expect_same_modes(session.modes(), session.modes_at_start());
}

TEST_P(CasesOnATerminal, ShowTheirScreen) {
    const DialogueCase& c = GetParam();
    PtySession session(PROGRAM);
    ASSERT_TRUE(took_the_terminal(session));
    session.type(terminal_bytes(c.keys));
    if (c.waits) {
        check_waiting(session, c);
    } else {
        check_ended(session, c);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CasesOnATerminal,
                         ::testing::ValuesIn(read_dialogue_cases(DIALOGUE_CASES_DIR)), CaseName{});

// ---------------------------------------------------------------------------
// The dialogue cases from a pipe: plain text, and the input's end ends a case
// that would wait.

class CasesFromAPipe : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(CasesFromAPipe, EndOnTheirScreenAsPlainText) {
    const DialogueCase& c = GetParam();
    const PipedRun run = run_piped("printf '" + printf_format(terminal_bytes(c.keys)) + "' | " + PROGRAM);
    EXPECT_EQ(run.status, c.status.value_or(-1));
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
    std::vector<std::string> expected = c.screen;
    while (!expected.empty() && expected.back().empty()) expected.pop_back();
    EXPECT_EQ(last_screen(run.output), expected) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Files, CasesFromAPipe, ::testing::ValuesIn(read_dialogue_cases(DIALOGUE_CASES_DIR)),
                         CaseName{});

// ---------------------------------------------------------------------------
// The keys from the terminal, the pages into a pipe (velorim | tee journal):
// the dialogue is drawn on the terminal as the user types, and the pipe gets
// the pages it gets from a pipe.

class CasesWithPipedOutput : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(CasesWithPipedOutput, ShowTheDialogueOnTheTerminalAndWriteThePages) {
    const DialogueCase& c = GetParam();
    PtyOptions options;
    options.piped_output = true;
    PtySession session(PROGRAM, options);
    ASSERT_TRUE(took_the_terminal(session));
    session.type(terminal_bytes(c.keys));
    if (c.waits) {
        check_waiting(session, c);
        return;
    }
    check_ended(session, c);
    std::vector<std::string> expected = c.screen;
    while (!expected.empty() && expected.back().empty()) expected.pop_back();
    EXPECT_TRUE(session.wait_until([&] { return last_screen(session.piped_output()) == expected; }))
        << session.piped_output();
    EXPECT_EQ(session.piped_output().find('\x1b'), std::string::npos) << session.piped_output();
}

INSTANTIATE_TEST_SUITE_P(Files, CasesWithPipedOutput,
                         ::testing::ValuesIn(read_dialogue_cases(DIALOGUE_CASES_DIR)), CaseName{});

// ---------------------------------------------------------------------------
// One scripted session as plain text, word for word: the banner screen, a
// form-feed line, the last screen. doc/usage.md shows the same session.

const char* const SESSION = "printf ' 1999\\r12\\r25\\r2\\r' | ";

std::string session_text() {
    return joined_lines(named_case("banner").screen) + "\f\n" +
           joined_lines(named_case("accepted_1999_12_25").screen);
}

TEST(PlainText, ScriptedSessionShowsTheBannerAndTheLastScreen) {
    const PipedRun shown = run_piped(SESSION + PROGRAM + " | cat");
    EXPECT_EQ(shown.output, session_text());
    EXPECT_EQ(shown.output.find('\x1b'), std::string::npos);
    EXPECT_EQ(run_piped(SESSION + PROGRAM + " > /dev/null").status, 0);
}

std::string file_text(const char* path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The first fenced text block after the heading, or nothing.
std::string fenced_block(const std::string& text, const std::string& heading) {
    const std::size_t section = text.find("\n" + heading + "\n");
    const std::string fence = "```text\n";
    const std::size_t start = section == std::string::npos ? section : text.find(fence, section);
    if (start == std::string::npos) return "";
    const std::size_t stop = text.find("```", start + fence.size());
    return stop == std::string::npos ? "" : text.substr(start + fence.size(), stop - start - fence.size());
}

// doc/usage.md's session is the fenced block under "## A session".
TEST(PlainText, UsageShowsTheScriptedSession) {
    EXPECT_EQ(fenced_block(file_text(VELORIM_USAGE), "## A session"), session_text());
}

// README's example under "## Without a terminal": its command line, with the
// program that ./run.sh builds, prints the block that follows it.
TEST(PlainText, ReadmeExamplePrintsWhatItShows) {
    const std::string readme = file_text(VELORIM_README);
    const std::string heading = "\n## Without a terminal\n";
    const std::size_t section = readme.find(heading);
    ASSERT_NE(section, std::string::npos);
    const std::string program = "build/program/program/velorim";
    const std::size_t command = readme.find("    printf ", section);
    ASSERT_NE(command, std::string::npos);
    std::string line = readme.substr(command + 4, readme.find('\n', command) - command - 4);
    const std::size_t at = line.find(program);
    ASSERT_NE(at, std::string::npos) << line;
    line.replace(at, program.size(), PROGRAM);
    const std::string shown = fenced_block(readme, "## Without a terminal");
    ASSERT_FALSE(shown.empty());
    const PipedRun run = run_piped(line);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, shown) << line;
    EXPECT_NE(shown.find("samedi"), std::string::npos);
}

// ---------------------------------------------------------------------------
// What only a terminal shows.

// Two keys typed at once as the program starts, before its banner wait (and
// maybe before it has taken the terminal): the first ends the wait, the second
// is the first character of the year.
TEST(TypedAhead, TheSecondKeyStartsTheYear) {
    const DialogueCase c = named_case("typed_ahead");
    PtySession session(PROGRAM);
    session.type("ab");
    ASSERT_TRUE(session.wait_for_row(1, "ann\u00E9e? b")) << session.output();
    EXPECT_EQ(trimmed(session.row(2)), "");
    session.type("\r2\r");
    const std::optional<ProcessEnd> end = session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    expect_rows(session, expected_rows(c));
    expect_same_modes(session.modes(), session.modes_at_start());
}

// Keys that a terminal would act on, or that give no character, end the
// banner wait like any other and do not reach the year.
struct BannerKey {
    const char* name;
    const char* bytes;
};

void PrintTo(const BannerKey& value, std::ostream* out) { *out << value.name; }

constexpr BannerKey BANNER_KEYS[] = {
    {"ctrl_c", "\x03"},  {"ctrl_z", "\x1a"}, {"ctrl_backslash", "\x1c"}, {"f1", "\x1bOP"},
    {"f10", "\x1b[21~"}, {"up", "\x1b[A"},   {"left", "\x1b[D"},         {"enter", "\r"},
};

class BannerWait : public ::testing::TestWithParam<BannerKey> {};

TEST_P(BannerWait, EndsOnTheKeyAndTheProgramGoesOn) {
    PtySession session(PROGRAM);
    ASSERT_TRUE(session.wait_for_row(21, "                            CHERCHEZ VOTRE JOUR"));
    session.type(GetParam().bytes);
    session.type("7");
    ASSERT_TRUE(session.wait_for_row(1, "ann\u00E9e? 7")) << session.output();
    EXPECT_TRUE(session.screen().cursor_visible()) << "the year entry shows the cursor";
    EXPECT_EQ(session.screen().cursor_column(), 9);
    EXPECT_FALSE(session.wait_for_end(std::chrono::milliseconds(0)));
    session.send_signal(SIGTERM);
    ASSERT_TRUE(session.wait_for_end());
}

INSTANTIATE_TEST_SUITE_P(Keys, BannerWait, ::testing::ValuesIn(BANNER_KEYS), CaseName{});

}  // namespace
}  // namespace velorim::testing
