// SPDX-License-Identifier: MIT
// Extended arithmetic: every operation forms its exact result as a wide
// integer times a power of two (plus a sticky bit for a division's remainder)
// and hands it to one rounding step, which places it in the normal or the
// subnormal range and rounds to nearest, ties to even.
#include "number/extended.hpp"

#include <bit>

namespace velorim {
namespace {

constexpr int SIGNIFICAND_BITS = 64;
constexpr int MIN_NORMAL_EXPONENT = 1;

// An unsigned 128-bit integer as two halves.
struct Wide {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

int width(std::uint64_t value) { return static_cast<int>(std::bit_width(value)); }

int bit_length(const Wide& value) { return value.high != 0 ? 64 + width(value.high) : width(value.low); }

// The value shifted right by count (0 to any), the bits shifted out dropped.
std::uint64_t low_64_after_shift(const Wide& value, int count) {
    if (count == 0) return value.low;
    if (count < 64) return (value.low >> count) | (value.high << (64 - count));
    if (count < 128) return value.high >> (count - 64);
    return 0;
}

bool bit_at(const Wide& value, int index) {
    if (index < 64) return ((value.low >> index) & 1U) != 0;
    if (index < 128) return ((value.high >> (index - 64)) & 1U) != 0;
    return false;
}

// Whether any of the lowest count bits is set.
bool any_below(const Wide& value, int count) {
    if (count <= 0) return false;
    if (count < 64) return (value.low & ((std::uint64_t{1} << count) - 1)) != 0;
    if (value.low != 0) return true;
    if (count < 128) return (value.high & ((std::uint64_t{1} << (count - 64)) - 1)) != 0;
    return value.high != 0;
}

Wide multiply_wide(std::uint64_t left, std::uint64_t right) {
    const std::uint64_t l_lo = left & 0xFFFFFFFFU;
    const std::uint64_t l_hi = left >> 32;
    const std::uint64_t r_lo = right & 0xFFFFFFFFU;
    const std::uint64_t r_hi = right >> 32;
    const std::uint64_t lo_lo = l_lo * r_lo;
    const std::uint64_t hi_lo = l_hi * r_lo;
    const std::uint64_t lo_hi = l_lo * r_hi;
    const std::uint64_t hi_hi = l_hi * r_hi;
    const std::uint64_t middle = (lo_lo >> 32) + (hi_lo & 0xFFFFFFFFU) + (lo_hi & 0xFFFFFFFFU);
    return {hi_hi + (hi_lo >> 32) + (lo_hi >> 32) + (middle >> 32), (middle << 32) | (lo_lo & 0xFFFFFFFFU)};
}

// The power of two that the significand's lowest bit stands for.
int unit_exponent(const Extended& value) {
    const int biased =
        value.biased_exponent() < MIN_NORMAL_EXPONENT ? MIN_NORMAL_EXPONENT : value.biased_exponent();
    return biased - Extended::EXPONENT_BIAS - (SIGNIFICAND_BITS - 1);
}

Extended infinity(bool negative) {
    return Extended::from_fields(negative, Extended::EXPONENT_MAX, Extended::INTEGER_BIT);
}

// Rounds (magnitude + a fraction below its lowest bit, nonzero when sticky)
// × 2^unit to the format, to nearest, ties to even.
Extended round_to_extended(bool negative, const Wide& magnitude, bool sticky, int unit) {
    const int length = bit_length(magnitude);
    if (length == 0) return Extended::from_fields(negative, 0, 0);
    int biased = unit + length - 1 + Extended::EXPONENT_BIAS;
    int shift = length - SIGNIFICAND_BITS;
    if (biased < MIN_NORMAL_EXPONENT) {
        shift += MIN_NORMAL_EXPONENT - biased;  // subnormal: the unit is fixed
        biased = 0;
    }
    std::uint64_t significand = 0;
    if (shift <= 0) {
        significand = magnitude.low << -shift;  // exact
    } else {
        significand = low_64_after_shift(magnitude, shift);
        const bool round = bit_at(magnitude, shift - 1);
        const bool rest = sticky || any_below(magnitude, shift - 1);
        if (round && (rest || (significand & 1U) != 0)) {
            ++significand;
            if (significand == 0) {  // carried out of the top: 2^64 is 2^63 one step up
                significand = Extended::INTEGER_BIT;
                ++biased;
            } else if (biased == 0 && significand == Extended::INTEGER_BIT) {
                biased = MIN_NORMAL_EXPONENT;  // rounded up into the normal range
            }
        }
    }
    if (biased >= Extended::EXPONENT_MAX) return infinity(negative);
    return Extended::from_fields(negative, static_cast<std::uint16_t>(biased), significand);
}

// Shifts a nonzero significand up until its top bit is set; returns the
// unit exponent lowered by the same count.
int normalize(std::uint64_t& significand, int unit) {
    const int count = std::countl_zero(significand);
    significand <<= count;
    return unit - count;
}

constexpr int QUOTIENT_EXTRA_BITS = 66;  // beyond the integer part: room to round

}  // namespace

Extended Extended::from_uint64(std::uint64_t integer) {
    return round_to_extended(false, Wide{0, integer}, false, 0);
}

Extended Extended::power_of_two(int power) {
    return from_fields(false, static_cast<std::uint16_t>(power + EXPONENT_BIAS), INTEGER_BIT);
}

Extended operator*(const Extended& left, const Extended& right) {
    const bool negative = left.is_negative() != right.is_negative();
    if (left.is_infinite() || right.is_infinite()) return infinity(negative);
    if (left.is_zero() || right.is_zero()) return Extended::from_fields(negative, 0, 0);
    const Wide product = multiply_wide(left.significand(), right.significand());
    return round_to_extended(negative, product, false, unit_exponent(left) + unit_exponent(right));
}

// Long division of the normalized significands, one quotient bit per step,
// 66 bits past the first: enough for a round bit, with the remainder as the
// sticky bit.
Extended operator/(const Extended& left, const Extended& right) {
    const bool negative = left.is_negative() != right.is_negative();
    if (left.is_infinite() || right.is_zero()) return infinity(negative);
    if (left.is_zero() || right.is_infinite()) return Extended::from_fields(negative, 0, 0);
    std::uint64_t dividend = left.significand();
    std::uint64_t divisor = right.significand();
    const int left_unit = normalize(dividend, unit_exponent(left));
    const int right_unit = normalize(divisor, unit_exponent(right));

    const bool first = dividend >= divisor;
    std::uint64_t remainder = first ? dividend - divisor : dividend;
    Wide quotient{0, first ? 1U : 0U};
    for (int step = 0; step < QUOTIENT_EXTRA_BITS; ++step) {
        const bool carry = (remainder >> 63) != 0;
        remainder <<= 1;
        const bool bit = carry || remainder >= divisor;
        if (bit) remainder -= divisor;  // modulo 2^64: the true difference is below the divisor
        quotient.high = (quotient.high << 1) | (quotient.low >> 63);
        quotient.low = (quotient.low << 1) | (bit ? 1U : 0U);
    }
    return round_to_extended(negative, quotient, remainder != 0,
                             left_unit - right_unit - QUOTIENT_EXTRA_BITS);
}

const std::array<Extended, 10> POWER_OF_TEN_STEPS = {
    Extended::from_fields(false, 0x4019, 0xBEBC200000000000),  // 1E8
    Extended::from_fields(false, 0x4034, 0x8E1BC9BF04000000),  // 1E16
    Extended::from_fields(false, 0x4069, 0x9DC5ADA82B70B59E),  // 1E32
    Extended::from_fields(false, 0x40D3, 0xC2781F49FFCFA6D5),  // 1E64
    Extended::from_fields(false, 0x41A8, 0x93BA47C980E98CE0),  // 1E128
    Extended::from_fields(false, 0x4351, 0xAA7EEBFB9DF9DE8E),  // 1E256
    Extended::from_fields(false, 0x46A3, 0xE319A0AEA60E91C7),  // 1E512
    Extended::from_fields(false, 0x4D48, 0xC976758681750C17),  // 1E1024
    Extended::from_fields(false, 0x5A92, 0x9E8B3B5DC53D5DE5),  // 1E2048
    Extended::from_fields(false, 0x7525, 0xC46052028A20979B),  // 1E4096
};

Extended power_of_ten(int k) {
    constexpr std::array<std::uint64_t, 8> SMALL_POWERS = {1,      10,      100,       1000,
                                                           10'000, 100'000, 1'000'000, 10'000'000};
    constexpr int LARGEST_STEP = 4096;
    const bool split = k > LARGEST_STEP;
    if (split) k -= LARGEST_STEP;
    Extended power = Extended::from_uint64(SMALL_POWERS[static_cast<std::size_t>(k % 8)]);
    int steps = k / 8;
    for (std::size_t j = 0; steps != 0; ++j, steps >>= 1) {
        if ((steps & 1) != 0) power = power * POWER_OF_TEN_STEPS[j];
    }
    return split ? POWER_OF_TEN_STEPS[9] * power : power;
}

}  // namespace velorim
