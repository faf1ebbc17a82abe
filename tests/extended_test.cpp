// SPDX-License-Identifier: MIT
// The software extended format: exact integers, rounding of products and
// quotients (ties, subnormals, the integer bit), and the ten power-of-ten
// steps proven against exact integer arithmetic.
#include "number/extended.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "support/case_name.hpp"

namespace velorim::testing {
namespace {

constexpr std::uint16_t BIAS = Extended::EXPONENT_BIAS;
constexpr std::uint64_t TOP = Extended::INTEGER_BIT;

// The exponent arrives as an int so that callers can write BIAS - 2 without a cast. The narrowing
// keeps only 16 bits, so pass a value from 0 to 0x7FFF.
Extended fields(bool negative, int exponent, std::uint64_t significand) {
    return Extended::from_fields(negative, static_cast<std::uint16_t>(exponent), significand);
}

// Compares the raw fields rather than numeric values, so -0 and +0 differ and a misplaced integer
// bit shows up.
void expect_fields(const Extended& value, bool negative, int exponent, std::uint64_t significand) {
    EXPECT_EQ(value.is_negative(), negative);
    EXPECT_EQ(value.biased_exponent(), exponent);
    EXPECT_EQ(value.significand(), significand) << std::hex << value.significand();
}

// A non-negative integer in 32-bit limbs, lowest first: just enough to form
// 10^n exactly and round it to 64 bits.
class BigInteger {
public:
    // Starts from the single limb 1 and multiplies by ten n times without rounding, so n = 0 gives
    // 1. The value is never zero, which bit_length and round_to_extended depend on.
    static BigInteger power_of_ten(int n) {
        BigInteger value;
        value.limbs_ = {1};
        for (int i = 0; i < n; ++i) value.multiply_by(10);
        return value;
    }

    // Correct only while the highest limb is nonzero. 10^10 is 0x2540BE400: two limbs, the upper
    // one 2, so 32 + 2 = 34 bits.
    int bit_length() const {
        return 32 * static_cast<int>(limbs_.size() - 1) + static_cast<int>(std::bit_width(limbs_.back()));
    }
    // Indexes past the highest limb read as 0; a negative index is not allowed.
    bool bit(int index) const {
        const auto limb = static_cast<std::size_t>(index / 32);
        return limb < limbs_.size() && ((limbs_[limb] >> (index % 32)) & 1U) != 0;
    }

    // The biased exponent and significand of the nearest extended value.
    std::pair<int, std::uint64_t> round_to_extended() const {
        const int length = bit_length();
        // Bits that do not fit in 64. 10^28 has 94 bits, so its low 30 are dropped and only decide
        // the rounding.
        const int dropped = length > 64 ? length - 64 : 0;
        std::uint64_t significand = 0;
        for (int i = length - 1; i >= dropped; --i) significand = significand << 1 | (bit(i) ? 1U : 0U);
        // Moves the leading one of a short value up to bit 63. Ten has 4 bits, so 1010 shifts by
        // 60 to 0xA000000000000000, with exponent BIAS + 3. The length is at least 1, so the shift
        // stays below 64.
        significand <<= 64 - (length - dropped);
        int exponent = length - 1 + BIAS;
        bool rest = false;
        // Collects everything below the first dropped bit; any one there means that a set first
        // dropped bit is more than half, not a tie.
        for (int i = 0; i + 1 < dropped; ++i) rest = rest || bit(i);
        // Rounds up above half, or at exactly half when the kept significand is odd, which gives
        // ties to even.
        if (dropped > 0 && bit(dropped - 1) && (rest || (significand & 1U) != 0)) {
            // Only an all-ones significand wraps to 0. The rounded value is then the next power of
            // two, so the integer bit is restored and the exponent grows by one.
            if (++significand == 0) {
                significand = TOP;
                ++exponent;
            }
        }
        return {exponent, significand};
    }

private:
    void multiply_by(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            // Cannot overflow: even (2^32 - 1)^2 + (2^32 - 1) is below 2^64, and the carry fits in
            // 32 bits.
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        // Appending only a nonzero carry keeps the highest limb nonzero, as bit_length requires.
        if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }

    std::vector<std::uint32_t> limbs_;
};

TEST(PowerOfTenSteps, EachIsTheNearestExtendedValue) {
    // Entry j must hold 10^(8 × 2^j): 1E8, 1E16, 1E32 and so on, doubling the power each time.
    for (std::size_t j = 0; j < POWER_OF_TEN_STEPS.size(); ++j) {
        const auto [exponent, significand] = BigInteger::power_of_ten(8 << j).round_to_extended();
        SCOPED_TRACE("1E" + std::to_string(8 << j));
        expect_fields(POWER_OF_TEN_STEPS[j], false, exponent, significand);
    }
}

TEST(PowerOfTen, ExactWhileTheSignificandHoldsIt) {
    // 10^k = 5^k × 2^k, and 5^27 is the last power of five below 2^64.
    for (int k = 1; k <= 27; ++k) {
        const auto [exponent, significand] = BigInteger::power_of_ten(k).round_to_extended();
        SCOPED_TRACE(k);
        expect_fields(power_of_ten(k), false, exponent, significand);
    }
}

// 10^4932 is about 2^16383.7, so its biased exponent is 16383 + 16383 = 0x7FFE, the last one
// before 0x7FFF, which marks infinity.
TEST(PowerOfTen, TheLargestStaysFinite) {
    const Extended largest = power_of_ten(4932);
    EXPECT_FALSE(largest.is_infinite());
    EXPECT_EQ(largest.biased_exponent(), 0x7FFE);
}

TEST(Extended, IntegersAreExact) {
    expect_fields(Extended::from_uint64(0), false, 0, 0);
    expect_fields(Extended::from_uint64(1), false, BIAS, TOP);
    // 12 is 1.5 × 2^3, so the significand starts with the bits 1100.
    expect_fields(Extended::from_uint64(12), false, BIAS + 3, 0xC000000000000000);
    expect_fields(Extended::from_uint64(~std::uint64_t{0}), false, BIAS + 63, ~std::uint64_t{0});
    EXPECT_TRUE(Extended::from_uint64(0).is_zero());
    EXPECT_FALSE(Extended::from_uint64(1).is_zero());
    expect_fields(-Extended::from_uint64(5), true, BIAS + 2, 0xA000000000000000);
}

struct Operation {
    const char* name;
    Extended left;
    char op;
    Extended right;
    Extended expected;
};

// GoogleTest finds this through the namespace of Operation and prints the case name in place of
// the raw bytes of the object.
void PrintTo(const Operation& x, std::ostream* os) { *os << x.name; }

class ExtendedRounding : public ::testing::TestWithParam<Operation> {};

TEST_P(ExtendedRounding, GivesTheNearestValueTiesToEven) {
    const Operation& c = GetParam();
    // Any op other than '*' divides.
    const Extended result = c.op == '*' ? c.left * c.right : c.left / c.right;
    expect_fields(result, c.expected.is_negative(), c.expected.biased_exponent(), c.expected.significand());
}

Extended n(std::uint64_t value) { return Extended::from_uint64(value); }
// Exponent field 0 has the same scale as field 1, so the lowest bit is worth 2^(1 - 16383 - 63).
const Extended SMALLEST = fields(false, 0, 1);  // 2^-16445

// Expected subnormals count in units of SMALLEST: 3 / 2 is a tie that goes to the even 2, while 3
// / 4 rounds to 1. In subnormal_rounds_up_into_normal the exact product is 2^63 - 2^-63 units,
// which rounds to 2^63; that sets the integer bit, so the exponent field must become 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtendedRounding,
    ::testing::Values(
        Operation{"exact_product", n(3), '*', n(7), n(21)},
        Operation{"signs_multiply", -n(3), '*', n(7), -n(21)},
        Operation{"signs_divide", -n(1), '/', -n(4), fields(false, BIAS - 2, TOP)},
        Operation{"zero_keeps_the_sign", -n(0), '*', n(7), -n(0)},
        Operation{"one_third_rounds_up", n(1), '/', n(3), fields(false, BIAS - 2, 0xAAAAAAAAAAAAAAAB)},
        Operation{"two_thirds", n(2), '/', n(3), fields(false, BIAS - 1, 0xAAAAAAAAAAAAAAAB)},
        Operation{"one_tenth", n(1), '/', n(10), fields(false, BIAS - 4, 0xCCCCCCCCCCCCCCCD)},
        Operation{"one_seventh_rounds_down", n(1), '/', n(7), fields(false, BIAS - 3, 0x9249249249249249)},
        // 274177 × 67280421310721 = 2^64 + 1: a tie, kept even.
        Operation{"tie_down_to_even", n(274177), '*', n(67280421310721), fields(false, BIAS + 64, TOP)},
        // 3 × 6148914691236517206 = 2^64 + 2: 65 bits, the last one 0, exact.
        Operation{"wide_product_exact", n(3), '*', n(6148914691236517206), fields(false, BIAS + 64, TOP + 1)},
        // 3 × 6148914691236517209 = 2^64 + 11: a tie after the odd 2^63 + 5, rounds up.
        Operation{"tie_up_to_even", n(3), '*', n(6148914691236517209), fields(false, BIAS + 64, TOP + 6)},
        Operation{"three_times_all_ones", n(~std::uint64_t{0}), '*', n(3),
                  fields(false, BIAS + 65, 0xBFFFFFFFFFFFFFFF)},
        // 31 × 1190112520884487201 = 2^65 − 1: 64 ones and a tie, carried up to 2^65.
        Operation{"carry_into_the_exponent", n(31), '*', n(1190112520884487201),
                  fields(false, BIAS + 65, TOP)},
        Operation{"half_the_smallest_is_a_tie_to_zero", SMALLEST, '/', n(2), n(0)},
        Operation{"three_halves_of_the_smallest", fields(false, 0, 3), '/', n(2), fields(false, 0, 2)},
        Operation{"three_quarters_of_the_smallest", fields(false, 0, 3), '/', n(4), fields(false, 0, 1)},
        Operation{"subnormal_times_integer", fields(false, 0, 5), '*', n(3), fields(false, 0, 15)},
        Operation{"normal_down_to_subnormal", fields(false, 1, TOP), '/', n(2), fields(false, 0, TOP >> 1)},
        Operation{"subnormal_rounds_up_into_normal", fields(false, 0, TOP - 1), '*',
                  fields(false, BIAS, TOP + 1), fields(false, 1, TOP)},
        Operation{"subnormal_divided", fields(false, 0, 1000), '/', fields(false, 0, 10), n(100)},
        Operation{"overflow_is_infinite", fields(false, 0x7FFE, TOP), '*', n(2), fields(false, 0x7FFF, TOP)}),
    testing::CaseName{});

}  // namespace
}  // namespace velorim::testing
