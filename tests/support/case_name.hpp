// SPDX-License-Identifier: MIT
// The name of a parameterised test's instance: the `name` of its case, so a
// failure names the row of the table it comes from.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace velorim::testing {

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace velorim::testing
