// SPDX-License-Identifier: MIT
// Which argument lists ask for the usage, the version or the dialogue.
#include "weekday/command_line.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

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

}  // namespace
}  // namespace velorim::testing
