// SPDX-License-Identifier: MIT
// The 80-bit extended format of the numeric coprocessor, in software: a sign,
// a 15-bit biased exponent and a 64-bit significand whose integer bit is
// stored, not implied. A finite value is
//     significand × 2^(exponent − 16383 − 63)   for exponent 1 to 7FFEh,
//     significand × 2^(1 − 16383 − 63)          for exponent 0 (zero and the
//                                                subnormals, integer bit clear).
// Exponent 7FFFh with the significand 8000000000000000h is an infinity.
//
// Multiplication and division compute the exact result and round it once to
// 64 bits, to nearest, ties to even, with the format's own subnormal range, as
// the coprocessor does with its precision set to 64 bits. Nothing here
// depends on the compiler's long double.
#pragma once

#include <array>
#include <cstdint>

namespace velorim {

class Extended {
public:
    static constexpr std::uint16_t EXPONENT_BIAS = 16383;
    static constexpr std::uint16_t EXPONENT_MAX = 0x7FFF;  // infinities
    static constexpr std::uint64_t INTEGER_BIT = std::uint64_t{1} << 63;

    constexpr Extended() = default;

    // The fields as stored; the caller keeps them canonical (integer bit set
    // exactly when the exponent is not 0).
    static constexpr Extended from_fields(bool negative, std::uint16_t biased_exponent,
                                          std::uint64_t significand) {
        Extended value;
        value.negative_ = negative;
        value.exponent_ = biased_exponent;
        value.significand_ = significand;
        return value;
    }

    // Exact: every 64-bit integer fits the significand.
    static Extended from_uint64(std::uint64_t integer);

    // 2^power, for power within the normal range (−16382 to 16383).
    static Extended power_of_two(int power);

    constexpr bool is_negative() const { return negative_; }
    constexpr std::uint16_t biased_exponent() const { return exponent_; }
    constexpr std::uint64_t significand() const { return significand_; }

    constexpr bool is_zero() const { return exponent_ == 0 && significand_ == 0; }
    constexpr bool is_infinite() const { return exponent_ == EXPONENT_MAX; }

    constexpr Extended operator-() const { return from_fields(!negative_, exponent_, significand_); }
    constexpr Extended with_sign(bool negative) const {
        return from_fields(negative, exponent_, significand_);
    }

    // Bit for bit, so +0 and −0 differ.
    friend constexpr bool operator==(const Extended&, const Extended&) = default;

    friend Extended operator*(const Extended& left, const Extended& right);
    friend Extended operator/(const Extended& left, const Extended& right);

private:
    bool negative_ = false;
    std::uint16_t exponent_ = 0;
    std::uint64_t significand_ = 0;
};

// Element j is the extended value nearest to 10^(8 × 2^j): 1E8, 1E16, 1E32
// and so on up to element 9, 1E4096.
extern const std::array<Extended, 10> POWER_OF_TEN_STEPS;

// 10^k for k from 1 to 4932, formed step by step: 10^(k mod 8) exactly, times
// POWER_OF_TEN_STEPS[j] for each bit j set in k div 8, from the lowest up.
// For k above 4096, 1E4096 (element 9) is first taken out of k and multiplies
// the rest last. Every multiplication rounds, so the result is not always the
// nearest value.
Extended power_of_ten(int k);

}  // namespace velorim
