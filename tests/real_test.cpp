// SPDX-License-Identifier: MIT
// The sum of two Reals, rounded to single precision on every CPU: the sums
// that only rounding to a Real makes whole, the ties (to even), the largest
// Real, a subnormal and the signs of zero. Each sum is compared as a value,
// as the tables compare it, and by its bits.
#include "number/real.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>

namespace velorim::testing {
namespace {

std::uint32_t bits(Real value) {
    std::uint32_t result = 0;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

struct SumCase {
    std::uint32_t left;
    std::uint32_t right;
    std::uint32_t sum;
    const char* what;
};

void PrintTo(const SumCase& c, std::ostream* out) { *out << c.what; }

class RoundedSums : public ::testing::TestWithParam<SumCase> {};

TEST_P(RoundedSums, AreTheNearestReal) {
    const SumCase& c = GetParam();
    const Real sum = rounded_sum(real_from_bits(c.left), real_from_bits(c.right));
    const Real expected = real_from_bits(c.sum);
    EXPECT_TRUE(sum == expected);
    EXPECT_EQ(bits(sum), c.sum) << std::hex << bits(sum);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, RoundedSums,
    ::testing::Values(SumCase{0x3F7FFFFF, 0x40C00000, 0x40E00000, "0.99999994 + 6 is 7"},
                      SumCase{0x3F7FFFFF, 0x00000000, 0x3F7FFFFF, "0.99999994 + 0 stays"},
                      SumCase{0x0DA24260, 0x40C00000, 0x40C00000, "1E-30 + 6 is 6"},
                      SumCase{0x4B800000, 0x3F800000, 0x4B800000, "2^24 + 1: a tie, down to even"},
                      SumCase{0x4B800000, 0x40400000, 0x4B800002, "2^24 + 3: a tie, up to even"},
                      SumCase{0x7F7FFFFF, 0x40C00000, 0x7F7FFFFF, "the largest Real + 6"},
                      SumCase{0x00000001, 0x00000000, 0x00000001, "the least subnormal + 0"},
                      SumCase{0x00000001, 0x00000001, 0x00000002, "two least subnormals"},
                      SumCase{0x80000000, 0x00000000, 0x00000000, "-0 + 0 is +0"},
                      SumCase{0x80000000, 0x80000000, 0x80000000, "-0 + -0 is -0"},
                      SumCase{0xBF800000, 0x40C00000, 0x40A00000, "-1 + 6 is 5"}));

}  // namespace
}  // namespace velorim::testing
