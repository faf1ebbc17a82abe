// SPDX-License-Identifier: MIT
// When velorim.exe holds its console window open at the end: only where the
// window would close with it, and only where a key can be read.
#include <gtest/gtest.h>

#include <ostream>

#include "support/case_name.hpp"
#include "win/window_closing.hpp"

namespace velorim::testing {
namespace {

struct Company {
    const char* name;
    ConsoleCompany company;
    bool waits;
};

void PrintTo(const Company& row, std::ostream* out) { *out << row.name; }

class WindowClosing : public ::testing::TestWithParam<Company> {};

TEST_P(WindowClosing, WaitsOnlyForAWindowOfItsOwn) {
    EXPECT_EQ(waits_before_closing(GetParam().company), GetParam().waits);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Consoles, WindowClosing, ::testing::Values(
    Company{"double_clicked",        {1, true,  true,  false}, true},
    Company{"from_cmd",              {2, true,  true,  false}, false},
    Company{"from_powershell_in_wt", {3, true,  true,  false}, false},
    Company{"keys_from_a_pipe",      {1, false, true,  false}, false},
    Company{"screens_into_a_file",   {1, true,  false, false}, false},
    Company{"wine_on_a_terminal",    {1, true,  true,  true},  false},
    Company{"no_list_of_processes",  {0, true,  true,  false}, false}),
    testing::CaseName{});
// clang-format on

}  // namespace
}  // namespace velorim::testing
