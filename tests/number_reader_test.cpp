// SPDX-License-Identifier: MIT
// The number grammar as typed lines: the value each gives as a Real (or the
// overflow that is run-time error 6), with the sign of zeros, and where the
// read position stops. Then the rounding to a Real at its edges.
#include "number/number_reader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <optional>
#include <string>

#include "support/case_name.hpp"

namespace velorim::testing {
namespace {

// An empty optional is how to_real reports the overflow, so no float value has to be set aside for
// it.
constexpr std::optional<Real> ERROR_6 = std::nullopt;

// Hexadecimal floating point shows a value exactly, so two neighbouring Reals never look alike in
// a failure message, as they could in rounded decimals.
std::string describe(const std::optional<Real>& value) {
    if (!value) return "error 6";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", static_cast<double>(*value));
    return buffer;
}

// Bit for bit: −0 is not +0 here.
void expect_same_real(const std::optional<Real>& actual, const std::optional<Real>& expected) {
    // Leaves this helper at once on a mismatch, so neither optional is read while empty. The
    // calling test goes on.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << describe(actual);
    if (expected) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*actual), std::bit_cast<std::uint32_t>(*expected))
            << describe(actual) << " instead of " << describe(expected);
    }
}

// The end is as much a part of the grammar as the value: "1E" and "1" both give 1, but stop at 2
// and 1.
struct Entry {
    std::string_view line;
    std::optional<Real> value;
    std::size_t end;  // the read position after the number
};

// Control bytes and those from 127 up are written as hex, so a failure message stays readable. The
// unsigned cast keeps a byte such as 0xC5 from turning negative, and std::dec restores the stream
// for what is printed next.
std::ostream& operator<<(std::ostream& out, const Entry& entry) {
    out << '"';
    for (const char c : entry.line) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code >= 127)
            out << "\\x" << std::hex << int{code} << std::dec;
        else
            out << c;
    }
    return out << '"';
}

class TypedLine : public ::testing::TestWithParam<Entry> {};

TEST_P(TypedLine, GivesItsValueAndStopsAfterTheNumber) {
    const Entry& entry = GetParam();
    std::size_t position = 0;
    const Extended value = parse_number(entry.line, position);
    // parse_number itself reports no overflow; "1E40" is a valid Extended value, and the error
    // arises only when it is narrowed to a Real.
    expect_same_real(to_real(value), entry.value);
    EXPECT_EQ(position, entry.end);
}

using namespace std::string_view_literals;

// Reading stops at the first character that doesn't fit, but what was accepted stays consumed:
// "1E+" gives 1 with the position at 3, past the exponent sign without digits. "E5" consumes
// nothing, because an exponent needs a mantissa before it. 'D' works like 'E'. Only 18 digits
// count, and later ones merely scale the number: the last row has 50 digits, so E-40 leaves ten
// before the point.
INSTANTIATE_TEST_SUITE_P(
    Decimal, TypedLine,
    ::testing::Values(Entry{"", 0.0F, 0}, Entry{"1990abc", 1990.0F, 4}, Entry{"1990 12", 1990.0F, 4},
                      Entry{"19 90", 19.0F, 2}, Entry{"2,5", 2.0F, 1}, Entry{"2.5", 2.5F, 3},
                      Entry{"+12", 12.0F, 3}, Entry{"012", 12.0F, 3}, Entry{"12.", 12.0F, 3},
                      Entry{"1.2E1", 12.0F, 5}, Entry{"   12", 12.0F, 5}, Entry{".5", 0.5F, 2},
                      Entry{"5E-1", 0.5F, 4}, Entry{"1D2", 100.0F, 3}, Entry{"1e+2", 100.0F, 4},
                      Entry{"1d-2", 0.01F, 4}, Entry{"0.1", 0.1F, 3}, Entry{"1.2.3", 1.2F, 3},
                      Entry{"1E", 1.0F, 2}, Entry{"1E+", 1.0F, 3}, Entry{"1E-x", 1.0F, 3},
                      Entry{"1EE5", 1.0F, 2}, Entry{"1E+-5", 1.0F, 3}, Entry{"E5", 0.0F, 0},
                      Entry{".", 0.0F, 1}, Entry{"..5", 0.0F, 1}, Entry{"+", 0.0F, 1}, Entry{"+-5", 0.0F, 1},
                      Entry{"5.E1", 50.0F, 4}, Entry{"0.00012e4", 1.2F, 9}, Entry{"000.000", 0.0F, 7},
                      Entry{"0E99", 0.0F, 4}, Entry{"100E-2", 1.0F, 6},
                      Entry{"1234567890123456789", 1234567890123456780.0F, 19},
                      Entry{"12345678901234567890123456789012345678901234567890E-40", 1234567890.0F, 54}),
    [](const auto& param_info) { return "line_" + std::to_string(param_info.index); });

// The sign goes on last: every decimal form read after a "-" is negative,
// zeros included (a negative zero compares equal to 0).
INSTANTIATE_TEST_SUITE_P(Signs, TypedLine,
                         ::testing::Values(Entry{"-0", -0.0F, 2}, Entry{"-0.000E7", -0.0F, 8},
                                           Entry{"-2.5", -2.5F, 4}, Entry{"- 5", -0.0F, 1},
                                           Entry{"--5", -0.0F, 1}, Entry{"-", -0.0F, 1},
                                           Entry{"-1E-5000", -0.0F, 8}, Entry{"-1E5000", -0x1p127F, 7},
                                           Entry{"-&H10", -0.0F, 1}),
                         [](const auto& param_info) { return "line_" + std::to_string(param_info.index); });

INSTANTIATE_TEST_SUITE_P(
    Range, TypedLine,
    ::testing::Values(Entry{"1E40", ERROR_6, 4}, Entry{"-1E40", ERROR_6, 5}, Entry{"1E5000", 0x1p127F, 6},
                      Entry{"1E65540", 0x1p127F, 7}, Entry{"1E4932", 0x1p127F, 6},  // Q = 4933
                      Entry{"0.1E4933", 0x1p127F, 8}, Entry{"1E4931", ERROR_6, 6},  // Q = 4932: scaled
                      Entry{"1E-5000", 0.0F, 7}, Entry{"1E-99999", 0.0F, 8}, Entry{"0.0001E-4930", 0.0F, 12},
                      Entry{"0.01E-4931", 0.0F, 10}, Entry{"1E-4932", 0.0F, 7},
                      Entry{"3.4028235E38", FLT_MAX, 12}, Entry{"340282356779733661E21", FLT_MAX, 21},
                      Entry{"340282356779733662E21", ERROR_6, 21},
                      // The exact overflow threshold, but only 18 digits count.
                      Entry{"340282356779733661637539395458142568448", FLT_MAX, 39},
                      Entry{"3.4028236E38", ERROR_6, 12}, Entry{"1.17549435E-38", FLT_MIN, 14},
                      Entry{"1.4E-45", 0x1p-149F, 7}, Entry{"7.1E-46", 0x1p-149F, 7}, Entry{"7E-46", 0.0F, 5},
                      Entry{"2.9E-45", 0x1p-148F, 7}),
    [](const auto& param_info) { return "line_" + std::to_string(param_info.index); });

// Digits form a 16-bit signed integer: FFFF is 65535 - 65536 = -1. A value past 16 bits becomes 0
// and stays 0, though further digits are still consumed: "&H10000F" is not 15, and its position is
// 8. Without a letter the base is octal, so "&18" stops before the 8. ':' and '@' are the ASCII
// neighbours of '9' and 'A', and 'G' follows 'F', so those rows catch a digit range that is one
// too wide.
INSTANTIATE_TEST_SUITE_P(
    Radix, TypedLine,
    ::testing::Values(Entry{"&H1F", 31.0F, 4}, Entry{"&h1f", 31.0F, 4}, Entry{"&777", 511.0F, 4},
                      Entry{"&O17", 15.0F, 4}, Entry{"&Q17", 15.0F, 4}, Entry{"&o17", 15.0F, 4},
                      Entry{"&B101", 5.0F, 5}, Entry{"&B102", 2.0F, 4}, Entry{"&HFFFF", -1.0F, 6},
                      Entry{"&H8000", -32768.0F, 6}, Entry{"&H7FFF", 32767.0F, 6}, Entry{"&H10000", 0.0F, 7},
                      Entry{"&H10000F", 0.0F, 8}, Entry{"&177777", -1.0F, 7}, Entry{"&200000", 0.0F, 7},
                      Entry{"&B1111111111111111", -1.0F, 18}, Entry{"&", 0.0F, 1}, Entry{"&H", 0.0F, 2},
                      Entry{"&HX", 0.0F, 2}, Entry{"&H:1", 0.0F, 2}, Entry{"&H@1", 0.0F, 2},
                      Entry{"&HG", 0.0F, 2}, Entry{"&18", 1.0F, 2}, Entry{"&Z7", 0.0F, 1},
                      Entry{"& 7", 0.0F, 1}, Entry{"&h1f.5", 31.0F, 4}, Entry{" &H1F", 31.0F, 5},
                      Entry{"&H1FE2", 8162.0F, 6}),
    [](const auto& param_info) { return "line_" + std::to_string(param_info.index); });

// Control codes and bytes 0 and above 127, as the line editor stores them.
INSTANTIATE_TEST_SUITE_P(Bytes, TypedLine,
                         ::testing::Values(Entry{"\0"
                                                 "12"sv,
                                                 0.0F, 0},
                                           Entry{"\t12", 12.0F, 3}, Entry{"\n12", 12.0F, 3},
                                           Entry{"\t \n 12", 12.0F, 6}, Entry{"\00312", 0.0F, 0},
                                           Entry{"\r12", 0.0F, 0},
                                           Entry{"12\0"
                                                 "3"sv,
                                                 12.0F, 2},
                                           Entry{"\3775", 0.0F, 0}, Entry{"5\3055", 5.0F, 1},
                                           Entry{"-\t5", -0.0F, 1}),
                         [](const auto& param_info) { return "line_" + std::to_string(param_info.index); });

TEST(NumberReader, StartsAtTheReadPosition) {
    std::size_t position = 3;
    const Extended value = parse_number("ab 12x", position);
    EXPECT_EQ(value, Extended::from_uint64(12));
    EXPECT_EQ(position, 5U);
    // A second call at the 'x' finds no number: it gives zero and leaves the position alone, so a
    // caller can't count on progress from each call.
    EXPECT_TRUE(parse_number("ab 12x", position).is_zero());
    EXPECT_EQ(position, 5U);
    // 6 is the length of the text, so this reads at the very end, where there is no character to
    // look at.
    position = 6;
    EXPECT_TRUE(parse_number("ab 12x", position).is_zero());
    EXPECT_EQ(position, 6U);
}

TEST(NumberReader, GivesTheExtendedValueBeforeRounding) {
    std::size_t position = 0;
    // The replacement value for a huge exponent is set by the reader, before to_real sees it.
    EXPECT_EQ(parse_number("1E5000", position), Extended::power_of_two(127));
    position = 0;
    EXPECT_EQ(parse_number("&HFFFF", position), -Extended::from_uint64(1));
    position = 0;  // 19 digits: the last is dropped, not rounded
    EXPECT_EQ(parse_number("1234567890123456789", position),
              Extended::from_uint64(123456789012345678) * Extended::from_uint64(10));
    position = 0;
    // Equality here is exact, so the result must come from one division by 1000; multiplying by a
    // rounded 0.001 could differ in the last bit.
    EXPECT_EQ(parse_number("0.001", position), Extended::from_uint64(1) / power_of_ten(3));
    position = 0;
    EXPECT_TRUE(parse_number("-0", position).is_negative());
}

// Holds Extended values directly, so a failure on these rows lies in to_real and not in the
// reading of digits.
struct Rounding {
    const char* name;
    Extended value;
    std::optional<Real> real;
};

void PrintTo(const Rounding& r, std::ostream* os) { *os << r.name; }

class RealRounding : public ::testing::TestWithParam<Rounding> {};

TEST_P(RealRounding, GoesToTheNearestRealTiesToEven) {
    expect_same_real(to_real(GetParam().value), GetParam().real);
}

// The value is significance / 2^63 times 2^power, with the top bit of the significand as the 1
// before the point: at(0, 0xC000000000000000) is 1.5. The biased exponent must stay within 15
// bits, the width of the field beside the sign.
Extended at(int power, std::uint64_t significand, bool negative = false) {
    return Extended::from_fields(negative, static_cast<std::uint16_t>(power + Extended::EXPONENT_BIAS),
                                 significand);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RealRounding,
    ::testing::Values(Rounding{"zero", Extended{}, 0.0F}, Rounding{"negative_zero", -Extended{}, -0.0F},
                      Rounding{"one", at(0, 0x8000000000000000), 1.0F},
                      Rounding{"tie_stays_even", at(0, 0x8000008000000000), 1.0F},
                      Rounding{"tie_goes_to_even", at(0, 0x8000018000000000), 1.0F + 0x1p-22F},
                      Rounding{"above_the_tie", at(0, 0x8000008000000001), 1.0F + 0x1p-23F},
                      Rounding{"below_the_tie", at(0, 0x8000007FFFFFFFFF), 1.0F},
                      Rounding{"carry_into_the_exponent", at(0, 0xFFFFFF8000000000), 2.0F},
                      Rounding{"negative", at(0, 0xC000000000000000, true), -1.5F},
                      Rounding{"largest", at(127, 0xFFFFFF0000000000), FLT_MAX},
                      Rounding{"just_below_overflow", at(127, 0xFFFFFF7FFFFFFFFF), FLT_MAX},
                      Rounding{"overflow_from_the_tie", at(127, 0xFFFFFF8000000000), ERROR_6},
                      Rounding{"negative_overflow", at(127, 0xFFFFFF8000000000, true), ERROR_6},
                      Rounding{"two_to_the_128", at(128, 0x8000000000000000), ERROR_6},
                      Rounding{"far_above", at(16000, 0x8000000000000000), ERROR_6},
                      Rounding{"infinity", Extended::from_fields(false, 0x7FFF, 0x8000000000000000), ERROR_6},
                      Rounding{"smallest_normal", at(-126, 0x8000000000000000), FLT_MIN},
                      Rounding{"tie_up_into_the_normal_range", at(-127, 0xFFFFFF0000000000), FLT_MIN},
                      Rounding{"largest_subnormal", at(-127, 0xFFFFFE0000000000), 0x0.fffffep-126F},
                      Rounding{"smallest_subnormal", at(-149, 0x8000000000000000), 0x1p-149F},
                      Rounding{"half_the_smallest_ties_to_zero", at(-150, 0x8000000000000000), 0.0F},
                      Rounding{"just_above_half_the_smallest", at(-150, 0x8000000000000001), 0x1p-149F},
                      Rounding{"three_halves_of_the_smallest", at(-149, 0xC000000000000000), 0x1p-148F},
                      Rounding{"subnormal_tie_stays_even", at(-148, 0xA000000000000000), 0x1p-148F},
                      Rounding{"negative_subnormal_to_negative_zero", at(-151, 0x8000000000000000, true),
                               -0.0F},
                      Rounding{"extended_subnormal", Extended::from_fields(false, 0, 1), 0.0F}),
    testing::CaseName{});

}  // namespace
}  // namespace velorim::testing
