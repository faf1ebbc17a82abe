// SPDX-License-Identifier: MIT
// The velorim program's command line, end to end: --help and --version
// answer on standard output and exit 0 without touching the terminal, on a
// pseudo-terminal and through a pipe; a date is answered by its weekday or a
// refusal, any other line by a usage error, each with its status. Then the
// glyphs whose code page 437 codes are those of editing keys, typed on a
// terminal, act as those keys.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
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
    {"help_beside_a_date", "1999 12 25 --help", true},
    {"grouped_help_first", "-hV", true},
};

// What the usage must tell: how to quit, that Ctrl+C does not, the keys and
// every exit status, under the name the manual page gives them.
void expect_usage(const std::string& text) {
    EXPECT_EQ(text.rfind("Usage : velorim", 0), 0u) << text;
    for (const char* part :
         {"répondez 2 à « OUI (1) , NON (2) ? »", "Ctrl+C", "Entrée", "Échap", "Retour arrière",
          "\nÉtat de sortie :\n", "\n  0 ", "\n  1 ", "\n  6 ", "\n  64 ", "\n  70 ", "\n  74 ", "128 + n",
          "--version", "-t, --teletype", "lecteur d'écran", "ANNÉE MOIS JOUR"})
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

// The other command lines, through pipes: what each writes on standard
// output and on standard error, and its status.
struct Line {
    const char* name;
    const char* arguments;  // as the shell reads them
    int status;
    const char* output;
    const char* error;  // its first line; a usage error's second line is the usage line
};

void PrintTo(const Line& line, std::ostream* out) { *out << line.name; }

const std::string USAGE_LINE = "Usage : velorim [-t] [ANN\u00C9E MOIS JOUR] | -h | -V\n";
constexpr const char* YEAR_REFUSED =
    "Je ne peux vous donner le jour car l' ann\u00E9e doit \u00EAtre comprise entre 1880 et 2036\n";

constexpr Line LINES[] = {
    {"date", "1999 12 25", 0, "samedi\n", ""},
    {"radix_year_in_teletype", "-t '&H7CF' 12 25", 0, "samedi\n", ""},
    {"negative_year", "-- -1999 12 25", 1, "", YEAR_REFUSED},
    {"past_the_month_s_end", "2001 02 32", 0, "dimanche\n", ""},
    {"year_refused", "2037 1 1", 1, "", YEAR_REFUSED},
    {"no_day", "1999 12 40", 1, "", "Je ne peux pas trouver ce jour\n"},
    {"too_large", "1999 1E40 1", 6, "", "Error 6 at pgm-ctr: 2\n"},
    {"unknown_option", "--foo", 64, "", "velorim : option inconnue \u00AB --foo \u00BB\n"},
    {"dash", "-", 64, "", "velorim : 1 argument au lieu de 3 (ANN\u00C9E MOIS JOUR) ou d'aucun\n"},
    {"abbreviated", "--versio", 64, "", "velorim : option inconnue \u00AB --versio \u00BB\n"},
    {"valued", "--help=x", 64, "", "velorim : l'option \u00AB --help \u00BB ne prend pas de valeur\n"},
    {"two_numbers", "1999 12", 64, "",
     "velorim : 2 arguments au lieu de 3 (ANN\u00C9E MOIS JOUR) ou d'aucun\n"},
    {"mistake_beside_a_date", "1999 12 25 -x", 64, "", "velorim : option inconnue \u00AB -x \u00BB\n"},
};

class CommandLines : public ::testing::TestWithParam<Line> {};

TEST_P(CommandLines, AnswerOnTheirStreamsWithTheirStatus) {
    const std::string error_file = ::testing::TempDir() + "velorim-error-" + GetParam().name;
    const PipedRun run = run_piped(PROGRAM + " " + GetParam().arguments + " </dev/null 2>" + error_file);
    std::ifstream in(error_file);
    const std::string error((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(error_file.c_str());
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.output, GetParam().output);
    EXPECT_EQ(error, GetParam().error + (GetParam().status == 64 ? USAGE_LINE : "")) << error;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLines, ::testing::ValuesIn(LINES), CaseName{});

// A weekday or a usage error on a terminal: the line alone, the terminal's
// modes as found, nothing drawn.
TEST(CommandLines, LeaveTheTerminalAsFound) {
    for (const auto& [arguments, text] :
         {std::pair<std::vector<std::string>, std::string>{{"1999", "12", "25"}, "samedi\r\n"},
          {{"--foo"}, ""}}) {
        PtyOptions options;
        options.arguments = arguments;
        PtySession session(PROGRAM, options);
        const std::optional<ProcessEnd> end = session.wait_for_end();
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->status, text.empty() ? 64 : 0);
        if (!text.empty()) {
            EXPECT_EQ(session.output(), text);
        }
        EXPECT_EQ(session.output().find('\x1b'), std::string::npos) << session.output();
        expect_same_modes(session.modes(), session.modes_at_start());
    }
}

TEST(CommandLines, AWeekdayThatCannotBeWrittenIsStatus74) {
    EXPECT_EQ(run_piped(PROGRAM + " 1999 12 25 >/dev/full 2>/dev/null").status, 74);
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
