// SPDX-License-Identifier: MIT
// Which argument lists ask for the usage, the version or the dialogue; the
// usage that velorim.exe gives on Windows.
#include "weekday/command_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "support/case_name.hpp"

namespace velorim::testing {
namespace {

struct Arguments {
    const char* name;
    std::vector<const char*> argv;
    CommandLineRequest request;
};

void PrintTo(const Arguments& row, std::ostream* out) { *out << row.name; }

class CommandLine : public ::testing::TestWithParam<Arguments> {};

TEST_P(CommandLine, AsksWhatItsFirstOptionSays) {
    EXPECT_EQ(read_command_line(GetParam().argv), GetParam().request);
}

using enum CommandLineRequest;

INSTANTIATE_TEST_SUITE_P(
    Lists, CommandLine,
    ::testing::Values(Arguments{"none", {"velorim"}, dialogue}, Arguments{"no_name_either", {}, dialogue},
                      Arguments{"long_help", {"velorim", "--help"}, help},
                      Arguments{"short_help", {"velorim", "-h"}, help},
                      Arguments{"long_version", {"velorim", "--version"}, version},
                      Arguments{"short_version", {"velorim", "-V"}, version},
                      Arguments{
                          "others_ignored", {"velorim", "x", "--helpx", "-H", "-v", "help", "--"}, dialogue},
                      Arguments{"after_ignored_ones", {"velorim", "1999", "-V"}, version},
                      Arguments{"first_option_decides", {"velorim", "-V", "--help"}, version},
                      Arguments{"program_name_is_no_option", {"--help"}, dialogue},
                      Arguments{"null_argument_skipped", {"velorim", nullptr, "-h"}, help}),
    testing::CaseName{});

// The usage of velorim.exe: what Windows has and nothing it lacks.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.emplace_back(text.substr(at, end - at));
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    return lines;
}

std::size_t characters(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char byte) { return (byte & 0xC0) != 0x80; }));
}

TEST(WindowsHelp, NamesNoManualPageAndNoSignal) {
    const std::string_view help = windows_help_text();
    EXPECT_EQ(help.find("man "), std::string_view::npos);
    EXPECT_EQ(help.find("signal"), std::string_view::npos);
    EXPECT_NE(help.find("README.txt"), std::string_view::npos);
    EXPECT_NE(help.find("velorim.exe"), std::string_view::npos);
}

// Each status the Windows program ends with, at the start of a row under the
// heading: its own, and STATUS_CONTROL_C_EXIT as cmd and PowerShell show it.
TEST(WindowsHelp, ListsEveryExitStatus) {
    const std::vector<std::string> lines = lines_of(windows_help_text());
    const auto heading = std::find(lines.begin(), lines.end(), "\u00C9tat de sortie :");
    ASSERT_NE(heading, lines.end());
    const int control_c_exit = static_cast<std::int32_t>(0xC000013AU);
    for (const int status : {0, 6, EXIT_SOFTWARE_FAULT, EXIT_OUTPUT_LOST, control_c_exit}) {
        const std::string start = "  " + std::to_string(status) + " ";
        EXPECT_TRUE(std::any_of(heading, lines.end(), [&](const std::string& line) {
            return line.starts_with(start);
        })) << status;
    }
}

// An 80-column console wraps a line of 80 characters, and its line end then
// gives an empty row.
TEST(WindowsHelp, FitsAnEightyColumnConsole) {
    const std::string_view help = windows_help_text();
    ASSERT_TRUE(help.ends_with('\n'));
    for (const std::string& line : lines_of(help)) EXPECT_LT(characters(line), 80U) << line;
}

}  // namespace
}  // namespace velorim::testing
