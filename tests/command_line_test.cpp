// SPDX-License-Identifier: MIT
// Which argument lists ask for the usage, the version, the dialogue or a
// weekday, and which are usage errors; the usages of both platforms.
#include "weekday/command_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "support/case_name.hpp"
#include "weekday/one_shot.hpp"

namespace velorim::testing {
namespace {

// An argument list and what it asks; mistake is a part of the line that says
// what is wrong, date the three arguments a weekday is asked for.
struct Arguments {
    // Printed by PrintTo below, so a failing row is reported by this name.
    const char* name;
    // Begins with the program's name when there is one; the list may be empty and may hold a null
    // pointer.
    std::vector<const char*> argv;
    CommandLineRequest request;
    bool teletype = false;
    const char* mistake = "";
    // Compared for every row, not only for a weekday, so a row that gives no date requires three
    // empty views.
    std::array<std::string_view, 3> date{};
    // Fixed rather than taken from the build, so a row means the same on whichever system the
    // tests run.
    Platform platform = Platform::posix;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be shown as
// the raw bytes of the struct.
void PrintTo(const Arguments& row, std::ostream* out) { *out << row.name; }

class CommandLineCase : public ::testing::TestWithParam<Arguments> {};

TEST_P(CommandLineCase, AsksWhatItsArgumentsSay) {
    const Arguments& row = GetParam();
    const CommandLine line = read_command_line(row.argv, row.platform);
    EXPECT_EQ(line.request, row.request);
    // Checked on usage errors too: there every row expects teletype to be false and the date
    // empty.
    EXPECT_EQ(line.teletype, row.teletype);
    EXPECT_EQ(line.date, row.date);
    if (row.request == CommandLineRequest::usage_error) {
        EXPECT_NE(line.mistake.find(row.mistake), std::string::npos) << line.mistake;
        EXPECT_TRUE(line.mistake.starts_with("velorim : ") && line.mistake.ends_with("\n")) << line.mistake;
        // Together with the ending tested above, a count of one means that the only line end is
        // the last character, so the mistake is a single line.
        EXPECT_EQ(std::count(line.mistake.begin(), line.mistake.end(), '\n'), 1) << line.mistake;
    } else {
        EXPECT_EQ(line.mistake, "");
    }
}

using enum CommandLineRequest;
constexpr Platform WINDOWS = Platform::windows;
// The views point into string literals, which live as long as the program, so rows can copy them
// freely.
constexpr std::array<std::string_view, 3> CHRISTMAS_1999{"1999", "12", "25"};

// After the name, the columns are argv, request, teletype, mistake, date and platform. Rows worth
// tracing: "-hV" asks for help since h comes first, but "-hx" is an error that names "-x", because
// a mistake anywhere wins over an earlier option. "-5" and "-.5" are numbers, not options, and a
// lone "-" counts as an argument. After the first "--" everything is an argument, a second "--"
// included.
INSTANTIATE_TEST_SUITE_P(
    Lists, CommandLineCase,
    ::testing::Values(
        Arguments{"none", {"velorim"}, dialogue}, Arguments{"no_name_either", {}, dialogue},
        Arguments{"long_help", {"velorim", "--help"}, help}, Arguments{"short_help", {"velorim", "-h"}, help},
        Arguments{"long_version", {"velorim", "--version"}, version},
        Arguments{"short_version", {"velorim", "-V"}, version},
        Arguments{"long_teletype", {"velorim", "--teletype"}, dialogue, true},
        Arguments{"short_teletype", {"velorim", "-t"}, dialogue, true},
        Arguments{"date", {"velorim", "1999", "12", "25"}, weekday, false, "", CHRISTMAS_1999},
        Arguments{
            "date_in_teletype", {"velorim", "1999", "-t", "12", "25"}, weekday, true, "", CHRISTMAS_1999},
        Arguments{"date_written_as_typed",
                  {"velorim", "&H7CF", " 12abc", ""},
                  weekday,
                  false,
                  "",
                  {"&H7CF", " 12abc", ""}},
        Arguments{
            "negative_numbers", {"velorim", "-5", "-.5", "+1"}, weekday, false, "", {"-5", "-.5", "+1"}},
        Arguments{"after_the_end_of_options",
                  {"velorim", "--", "-h", "--", "-"},
                  weekday,
                  false,
                  "",
                  {"-h", "--", "-"}},
        Arguments{"help_beside_a_date", {"velorim", "1999", "-h"}, help},
        Arguments{"grouped_first_decides", {"velorim", "-hV"}, help},
        Arguments{"first_option_decides", {"velorim", "-V", "--help"}, version},
        Arguments{"grouped_with_teletype", {"velorim", "-tV"}, version, true},
        Arguments{"program_name_is_no_option", {"--help"}, dialogue},
        Arguments{
            "null_argument_is_empty", {"velorim", nullptr, "1", "1"}, weekday, false, "", {"", "1", "1"}},
        Arguments{"unknown_long", {"velorim", "--foo"}, usage_error, false, "\u00AB --foo \u00BB"},
        Arguments{"abbreviated", {"velorim", "--versio"}, usage_error, false, "\u00AB --versio \u00BB"},
        Arguments{"valued", {"velorim", "--help=x"}, usage_error, false, "\u00AB --help \u00BB ne prend pas"},
        Arguments{
            "unknown_value_named_alone", {"velorim", "--x=--help"}, usage_error, false, "\u00AB --x \u00BB"},
        Arguments{"unknown_in_a_group", {"velorim", "-hx"}, usage_error, false, "\u00AB -x \u00BB"},
        Arguments{"mistake_beats_help", {"velorim", "--help", "-H"}, usage_error, false, "\u00AB -H \u00BB"},
        Arguments{"dash_alone_counts", {"velorim", "-"}, usage_error, false, "1 argument au lieu de 3"},
        Arguments{"two_arguments", {"velorim", "1999", "12"}, usage_error, false, "2 arguments"},
        Arguments{"four_arguments", {"velorim", "1", "2", "3", "4"}, usage_error, false, "4 arguments"},
        Arguments{"words", {"velorim", "help"}, usage_error, false, "1 argument"},
        Arguments{
            "no_teletype_on_windows", {"velorim", "-t"}, usage_error, false, "\u00AB -t \u00BB", {}, WINDOWS},
        Arguments{"no_long_teletype_on_windows",
                  {"velorim", "--teletype"},
                  usage_error,
                  false,
                  "\u00AB --teletype \u00BB",
                  {},
                  WINDOWS},
        Arguments{
            "date_on_windows", {"velorim", "1999", "12", "25"}, weekday, false, "", CHRISTMAS_1999, WINDOWS}),
    testing::CaseName{});

// A usage error ends with the platform's usage line, which is the first line
// of its usage.
TEST(UsageError, EndsWithTheFirstLineOfTheUsage) {
    // In a Windows build both turns test the Windows usage; elsewhere the first one tests
    // help_text().
    for (const Platform platform : {THIS_PLATFORM, Platform::windows}) {
        const CommandLine line = read_command_line(std::vector<const char*>{"velorim", "--foo"}, platform);
        const std::string text = usage_error_text(line, platform);
        const std::string_view usage = platform == Platform::windows ? windows_help_text() : help_text();
        // The + 1 keeps the line end. With no line end in the usage, npos + 1 wraps to 0, first is
        // empty and the next check fails.
        const std::string first = std::string(usage.substr(0, usage.find('\n') + 1));
        EXPECT_TRUE(first.starts_with("Usage : velorim")) << first;
        // Equality, so nothing may stand between or after: the mistake brings its own line end,
        // and the whole text is two lines.
        EXPECT_EQ(text, line.mistake + first);
    }
}

// The usage of velorim.exe: what Windows has and nothing it lacks.
std::vector<std::string> lines_of(std::string_view text) {
    // A final line end closes the last line and does not open an empty one: "a\n\nb\n" gives "a",
    // "" and "b".
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        // Without a further line end, end - at is a huge count, which substr cuts to what is left.
        lines.emplace_back(text.substr(at, end - at));
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    return lines;
}

std::size_t characters(std::string_view utf8) {
    // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so É, two bytes
    // long, counts once. This is the width in columns only while each character takes one cell.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char byte) { return (byte & 0xC0) != 0x80; }));
}

TEST(WindowsHelp, NamesNoManualPageAndNoSignal) {
    const std::string_view help = windows_help_text();
    // The space after "man" keeps longer words that begin with these letters from matching.
    EXPECT_EQ(help.find("man "), std::string_view::npos);
    EXPECT_EQ(help.find("signal"), std::string_view::npos);
    EXPECT_NE(help.find("README.txt"), std::string_view::npos);
    EXPECT_NE(help.find("velorim.exe"), std::string_view::npos);
    EXPECT_EQ(help.find("teletype"), std::string_view::npos);
}

// Each usage, and the statuses its program ends with.
struct Usage {
    const char* name;
    // A view, so the text behind it must outlive the tests, which run after the parameters are
    // built.
    std::string_view text;
    // Strings rather than numbers, since one entry is the formula "128 + n".
    std::vector<std::string> statuses;
};

void PrintTo(const Usage& usage, std::ostream* out) { *out << usage.name; }

// STATUS_CONTROL_C_EXIT as cmd and PowerShell show it.
const std::string CONTROL_C_EXIT = std::to_string(static_cast<std::int32_t>(0xC000013AU));

// The statuses common to both platforms, then the one for an end from outside: "128 + n", or on
// Windows 0xC000013A read as a signed 32-bit number, -1073741510.
std::vector<std::string> own_statuses(const std::string& last) {
    std::vector<std::string> statuses;
    for (const int status : {0, EXIT_REFUSED, 6, EXIT_USAGE, EXIT_SOFTWARE_FAULT, EXIT_OUTPUT_LOST})
        statuses.push_back(std::to_string(status));
    statuses.push_back(last);
    return statuses;
}

class Usages : public ::testing::TestWithParam<Usage> {};

// Each status at the start of a row under the heading.
TEST_P(Usages, ListEveryExitStatus) {
    const std::vector<std::string> lines = lines_of(GetParam().text);
    const auto heading = std::find(lines.begin(), lines.end(), "\u00C9tat de sortie :");
    // Stops the test here, as the search below would otherwise run over an empty range and fail
    // once for every status.
    ASSERT_NE(heading, lines.end());
    for (const std::string& status : GetParam().statuses) {
        // The space at the end makes the match exact: "  6 " is not found in a row that starts
        // with "  64".
        const std::string start = "  " + status + " ";
        // Starts at the heading, so a similar row higher up in the usage does not count.
        EXPECT_TRUE(std::any_of(heading, lines.end(), [&](const std::string& line) {
            return line.starts_with(start);
        })) << status;
    }
}

// An 80-column console wraps a line of 80 characters, and its line end then
// gives an empty row.
TEST_P(Usages, FitAnEightyColumnConsole) {
    // Tested on the text itself, because lines_of gives the same lines with or without the final
    // line end.
    ASSERT_TRUE(GetParam().text.ends_with('\n'));
    // At most 79 characters, not bytes: 78 ASCII letters and one É take 80 bytes and still fit.
    for (const std::string& line : lines_of(GetParam().text)) EXPECT_LT(characters(line), 80U) << line;
}

INSTANTIATE_TEST_SUITE_P(
    BothPlatforms, Usages,
    ::testing::Values(Usage{"windows", windows_help_text(), own_statuses(CONTROL_C_EXIT)},
                      Usage{"this_platform", help_text(),
                            own_statuses(THIS_PLATFORM == Platform::windows ? CONTROL_C_EXIT : "128 + n")}),
    testing::CaseName{});

}  // namespace
}  // namespace velorim::testing
