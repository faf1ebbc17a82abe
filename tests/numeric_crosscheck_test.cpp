// SPDX-License-Identifier: MIT
// The software extended arithmetic against the x87 hardware (where long
// double is the extended format): products, quotients, every power of ten and
// a slice of the random decimal corpus, bit for bit. And entries where the
// reader, by keeping 18 digits and rounding twice, gives another Real than a
// correctly rounded conversion of the text.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "number/number_reader.hpp"
#include "support/decimal_corpus.hpp"
#include "support/x87_reference.hpp"

namespace velorim::testing {
namespace {

std::uint32_t bits(Real value) { return std::bit_cast<std::uint32_t>(value); }

#if VELORIM_HAVE_X87

long double to_long_double(const Extended& value) {
    unsigned char bytes[sizeof(long double)] = {};
    const std::uint64_t significand = value.significand();
    const auto top =
        static_cast<std::uint16_t>(value.biased_exponent() | (value.is_negative() ? 0x8000U : 0U));
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &top, 2);
    long double result = 0;
    std::memcpy(&result, bytes, sizeof result);
    return result;
}

// A canonical finite nonzero value anywhere in the range, subnormals included.
Extended random_extended(std::mt19937_64& random) {
    const auto exponent = static_cast<std::uint16_t>(random() % 0x7FFF);
    std::uint64_t significand = random() >> (random() % 4 == 0 ? random() % 64 : 0);
    significand = exponent == 0 ? significand >> 1 : significand | Extended::INTEGER_BIT;
    if (significand == 0) significand = 1;
    return Extended::from_fields(random() % 2 == 0, exponent, significand);
}

TEST(X87Crosscheck, HardwareRoundsToNearestWith64Bits) {
    ASSERT_TRUE(testing::x87_in_extended_nearest_mode());
}

TEST(X87Crosscheck, ProductsAndQuotients) {
    std::mt19937_64 random(20240611);
    int differences = 0;
    for (int i = 0; i < 200'000; ++i) {
        const Extended a = random_extended(random);
        // Near a's magnitude or its inverse, so that results fall in every range.
        Extended b = random_extended(random);
        if (i % 2 == 0) {
            const int shift = static_cast<int>(random() % 200) - 100;
            const int exponent = 0x7FFE - a.biased_exponent() + shift;
            if (exponent > 0 && exponent < 0x7FFF) {
                b = Extended::from_fields(b.is_negative(), static_cast<std::uint16_t>(exponent),
                                          b.significand() | Extended::INTEGER_BIT);
            }
        }
        const long double x = to_long_double(a);
        const long double y = to_long_double(b);
        if (!(a * b == extended_from_long_double(x * y))) ++differences;
        if (!(a / b == extended_from_long_double(x / y))) ++differences;
        EXPECT_LT(differences, 5) << "first differences at operation " << i;
        if (differences >= 5) break;
    }
    EXPECT_EQ(differences, 0);
}

TEST(X87Crosscheck, EveryPowerOfTen) {
    for (int k = 1; k <= 4932; ++k) {
        ASSERT_EQ(power_of_ten(k), extended_from_long_double(testing::x87_power_of_ten(k))) << k;
    }
}

TEST(X87Crosscheck, RandomDecimalEntries) {
    DecimalCorpus corpus(7);
    int differences = 0;
    for (int i = 0; i < 150'000 && differences < 5; ++i) {
        const std::string text = corpus.next();
        std::size_t position = 0;
        const Extended value = parse_number(text, position);
        EXPECT_EQ(position, text.size()) << text;
        const auto hardware = testing::x87_read(text);
        const std::optional<Real> real = to_real(value);
        const bool same = value == extended_from_long_double(hardware.extended) &&
                          real.has_value() == hardware.real.has_value() &&
                          (!real || bits(*real) == bits(*hardware.real));
        if (!same) {
            ++differences;
            ADD_FAILURE() << text;
        }
    }
}

#else

TEST(X87Crosscheck, NeedsTheExtendedLongDouble) { GTEST_SKIP() << "long double is not the x87 format here"; }

#endif

struct KeptEntry {
    const char* line;
    Real value;              // what the reader gives
    Real correctly_rounded;  // the Real nearest to the text (infinity: beyond the Reals)
};

void PrintTo(const KeptEntry& x, std::ostream* os) { *os << x.line; }

class NotCorrectlyRounded : public ::testing::TestWithParam<KeptEntry> {};

TEST_P(NotCorrectlyRounded, KeepsTheReadersOwnValue) {
    const KeptEntry& entry = GetParam();
    std::size_t position = 0;
    const std::optional<Real> real = to_real(parse_number(entry.line, position));
    ASSERT_TRUE(real.has_value());
    EXPECT_EQ(bits(*real), bits(entry.value)) << std::hexfloat << *real;
    std::string text = entry.line;
    for (char& c : text) {
        if (c == 'd' || c == 'D') c = 'e';
    }
    EXPECT_EQ(bits(std::strtof(text.c_str(), nullptr)), bits(entry.correctly_rounded));
}

INSTANTIATE_TEST_SUITE_P(Cases, NotCorrectlyRounded,
                         ::testing::Values(
                             // The 19th and later digits are dropped: the midpoint 2^24 + 1 is a tie.
                             KeptEntry{"16777217.00000000001", 0x1p24F, 0x1.000002p24F},
                             KeptEntry{"-16777217.000000000000000000001", -0x1p24F, -0x1.000002p24F},
                             KeptEntry{"+20387266648013275.15d+3", 0x1.1aee1ep+64F, 0x1.1aee2p+64F},
                             // The exact threshold of overflow, seen through 18 digits.
                             KeptEntry{"340282356779733661637539395458142568448", FLT_MAX, HUGE_VALF},
                             // 18 digits or fewer, an exact power of ten: the product rounded to
                             // 64 bits lands on a midpoint between two Reals.
                             KeptEntry{"31570930328916.7118D+12", 0x1.a1d678p+84F, 0x1.a1d67ap+84F},
                             KeptEntry{"780999856970407084.d3", 0x1.52b468p+69F, 0x1.52b466p+69F},
                             KeptEntry{"455799068237531193.E+9", 0x1.790734p+88F, 0x1.790736p+88F},
                             // A power of ten that is itself rounded, then the quotient.
                             KeptEntry{"+869035389959835983e-53", 0x1.71a594p-117F, 0x1.71a592p-117F}),
                         [](const auto& param_info) { return "entry_" + std::to_string(param_info.index); });

}  // namespace
}  // namespace velorim::testing
