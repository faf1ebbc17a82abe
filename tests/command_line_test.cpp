// SPDX-License-Identifier: MIT
// Which argument lists ask for the usage, the version or the dialogue.
#include "weekday/command_line.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "support/case_name.hpp"

namespace velorim {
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
    ::testing::Values(Arguments{"none", {"velorim"}, DIALOGUE}, Arguments{"no_name_either", {}, DIALOGUE},
                      Arguments{"long_help", {"velorim", "--help"}, HELP},
                      Arguments{"short_help", {"velorim", "-h"}, HELP},
                      Arguments{"long_version", {"velorim", "--version"}, VERSION},
                      Arguments{"short_version", {"velorim", "-V"}, VERSION},
                      Arguments{
                          "others_ignored", {"velorim", "x", "--helpx", "-H", "-v", "help", "--"}, DIALOGUE},
                      Arguments{"after_ignored_ones", {"velorim", "1999", "-V"}, VERSION},
                      Arguments{"first_option_decides", {"velorim", "-V", "--help"}, VERSION},
                      Arguments{"program_name_is_no_option", {"--help"}, DIALOGUE},
                      Arguments{"null_argument_skipped", {"velorim", nullptr, "-h"}, HELP}),
    testing::CaseName{});

}  // namespace
}  // namespace velorim
