// SPDX-License-Identifier: MIT
// The velorim program's options, end to end: --help and --version answer on
// standard output and exit 0 without touching the terminal, on a
// pseudo-terminal and through a pipe; any other argument is ignored. Then the
// glyphs whose code page 437 codes are those of editing keys, typed on a
// terminal, act as those keys.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include "support/case_name.hpp"
#include "support/pty_session.hpp"
#include "support/terminal_checks.hpp"

namespace velorim::testing {
namespace {

const std::string PROGRAM = VELORIM_PROGRAM;
const std::string VERSION_LINE = std::string("velorim ") + VELORIM_EXPECTED_VERSION + "\n";

struct Option {
    const char* name;
    const char* argument;
    bool help;  // otherwise the version
};

void PrintTo(const Option& option, std::ostream* out) { *out << option.name; }

constexpr Option OPTIONS[] = {
    {"long_help", "--help", true},
    {"short_help", "-h", true},
    {"long_version", "--version", false},
    {"short_version", "-V", false},
    {"help_after_an_ignored_argument", "x --help", true},
};

// What the usage must tell: how to quit, that Ctrl+C does not, the keys and
// every exit status, under the name the manual page gives them.
void expect_usage(const std::string& text) {
    EXPECT_EQ(text.rfind("Usage : velorim", 0), 0u) << text;
    for (const char* part :
         {"répondez 2 à « OUI (1) , NON (2) ? »", "Ctrl+C", "Entrée", "Échap", "Retour arrière",
          "\nÉtat de sortie :\n", "\n  0 ", "\n  6 ", "\n  70 ", "\n  74 ", "128 + n", "--version"})
        EXPECT_NE(text.find(part), std::string::npos) << "no \"" << part << "\" in\n" << text;
}

class Options : public ::testing::TestWithParam<Option> {};

TEST_P(Options, AnswerThroughAPipeAndExitZero) {
    const PipedRun run = run_piped(PROGRAM + " " + GetParam().argument + " </dev/null");
    EXPECT_EQ(run.status, 0);
    if (GetParam().help)
        expect_usage(run.output);
    else
        EXPECT_EQ(run.output, VERSION_LINE);
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> result;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// On a terminal: the text alone (line feeds become CR LF by the terminal's
// own modes), no control sequence, the modes as found, the cursor where the
// text left it.
TEST_P(Options, LeaveTheTerminalAsFound) {
    PtyOptions options;
    options.arguments = words(GetParam().argument);
    PtySession session(PROGRAM, options);
    const std::optional<ProcessEnd> end = session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->status, 0);
    expect_same_modes(session.modes(), session.modes_at_start());
    std::string text = session.output();
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    for (const char byte : text)
        EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20)
            << "control byte " << int{static_cast<unsigned char>(byte)} << " in\n"
            << session.output();
    if (GetParam().help)
        expect_usage(text);
    else
        EXPECT_EQ(text, VERSION_LINE);
    EXPECT_TRUE(session.screen().cursor_visible());
    EXPECT_TRUE(autowrap_on(session));
}

INSTANTIATE_TEST_SUITE_P(HelpAndVersion, Options, ::testing::ValuesIn(OPTIONS), CaseName{});

TEST(Options, AHelpThatCannotBeWrittenIsStatus74) {
    EXPECT_EQ(run_piped(PROGRAM + " --help >/dev/full 2>/dev/null").status, 74);
    EXPECT_EQ(run_piped(PROGRAM + " --help 2>&1 >/dev/full").output,
              "velorim : \u00E9criture impossible sur la sortie standard (disque plein)\n");
}

// Other arguments change nothing: the scripted session gives the same screens
// and status as without them.
TEST(Options, OtherArgumentsAreIgnored) {
    const std::string keys = "printf ' 1999\\r12\\r25\\r2\\r' | ";
    const PipedRun plain = run_piped(keys + PROGRAM);
    const PipedRun with_arguments = run_piped(keys + PROGRAM + " --frobnicate -x help version -- -");
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(with_arguments.status, 0);
    EXPECT_NE(plain.output.find("samedi"), std::string::npos);
    EXPECT_EQ(with_arguments.output, plain.output);
}

// ♪ (U+266A), ← (U+2190) and ◘ (U+25D8) are the glyphs of 0Dh, 1Bh and 08h:
// typed, they are Enter, Esc and Backspace, as those codes typed with Alt and
// the keypad are on the PC.
TEST(EditingGlyphs, ActAsEnterEscAndBackspace) {
    PtySession session(PROGRAM);
    ASSERT_TRUE(session.wait_for_row(21, "                            CHERCHEZ VOTRE JOUR"));
    session.type(" 123");
    ASSERT_TRUE(session.wait_for_row(1, "ann\u00E9e? 123")) << session.output();
    session.type("\u2190");  // ←: the whole entry goes
    ASSERT_TRUE(session.wait_for_row(1, "ann\u00E9e?")) << session.output();
    EXPECT_EQ(session.screen().cursor_column(), 8);
    session.type("19x\u25D8");  // ◘: the x goes
    ASSERT_TRUE(session.wait_for_row(1, "ann\u00E9e? 19")) << session.output();
    session.type("99\u266A");  // ♪: the entry ends
    ASSERT_TRUE(session.wait_for_row(2, "mois?")) << session.output();
    EXPECT_EQ(trimmed(session.row(1)), "ann\u00E9e? 1999");
    session.send_signal(SIGTERM);
    ASSERT_TRUE(session.wait_for_end());
}

}  // namespace
}  // namespace velorim::testing
