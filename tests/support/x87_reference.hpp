// SPDX-License-Identifier: MIT
// The same reading of a decimal text done on the x87 hardware, for checking
// the software arithmetic: M exact, the power of ten formed by the same steps
// with long double multiplications by constants that glibc's strtold rounds
// correctly, one multiplication or division, then the cast to float, whose
// infinity is the overflow. Only meaningful where long double is the 80-bit
// extended format with 64-bit precision and round to nearest (x86-64 Linux).
//
// The text is taken apart in its own way (digits and point position first,
// then M, D and P from them), not by the reader under test.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "number/extended.hpp"

#if defined(__x86_64__) && LDBL_MANT_DIG == 64
#define VELORIM_HAVE_X87 1
#else
#define VELORIM_HAVE_X87 0
#endif

namespace velorim::testing {

#if VELORIM_HAVE_X87

struct X87Result {
    long double extended;
    std::optional<float> real;  // none on overflow
};

// Whether the coprocessor rounds to 64 bits, to nearest (control word
// bits 8-9 precision 11b, bits 10-11 rounding 00b), as the reference needs.
inline bool x87_in_extended_nearest_mode() {
    std::uint16_t control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return (control & 0x0F00U) == 0x0300U;
}

inline Extended extended_from_long_double(long double value) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &value, sizeof value);
    std::uint64_t significand = 0;
    std::uint16_t top = 0;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&top, bytes + 8, 2);
    return Extended::from_fields((top & 0x8000U) != 0, static_cast<std::uint16_t>(top & 0x7FFFU),
                                 significand);
}

inline long double x87_power_of_ten(int k) {
    static const std::array<long double, 10> STEPS = [] {
        std::array<long double, 10> steps{};
        for (std::size_t j = 0; j < steps.size(); ++j) {
            const std::string text = "1e" + std::to_string(8 << j);
            steps[j] = std::strtold(text.c_str(), nullptr);
        }
        return steps;
    }();
    const bool split = k > 4096;
    if (split) k -= 4096;
    long double power = 1;
    for (int i = 0; i < k % 8; ++i) power *= 10;  // exact
    for (std::size_t j = 0; (k / 8) >> j != 0; ++j) {
        if ((((k / 8) >> j) & 1) != 0) power *= STEPS[j];
    }
    return split ? STEPS[9] * power : power;
}

// The text must be a decimal entry: [sign] digits with at most one point
// [letter [sign] digits], with at least one digit.
inline X87Result x87_read(std::string_view text) {
    std::size_t i = 0;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    std::string digits;
    std::size_t point = std::string::npos;
    for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'); ++i) {
        if (text[i] == '.')
            point = digits.size();
        else
            digits += text[i];
    }
    if (point == std::string::npos) point = digits.size();
    long exponent = 0;
    if (i < text.size())
        exponent = std::min(std::strtol(std::string(text.substr(i + 1)).c_str(), nullptr, 10), 9999L);
    exponent = std::max(exponent, -9999L);

    long double value = 0;
    const std::size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos) {
        const long p = static_cast<long>(point) - static_cast<long>(first);
        const long d = static_cast<long>(digits.size() - first);
        const long n = std::min(d, 18L);
        const std::uint64_t m = std::stoull(digits.substr(first, static_cast<std::size_t>(n)));
        const long q = p + exponent;
        const long s = exponent + p - n;
        if (q >= 4933)
            value = std::ldexp(1.0L, 127);
        else if (q <= -4933 || -s >= 4933)
            value = 0;
        else if (s > 0)
            value = static_cast<long double>(m) * x87_power_of_ten(static_cast<int>(s));
        else if (s < 0)
            value = static_cast<long double>(m) / x87_power_of_ten(static_cast<int>(-s));
        else
            value = static_cast<long double>(m);
    }
    if (negative) value = -value;
    const float real = static_cast<float>(value);
    return {value, std::isinf(real) ? std::nullopt : std::optional<float>(real)};
}

#endif

}  // namespace velorim::testing
