// SPDX-License-Identifier: MIT
// The number reader works through the entry line one byte at a time with a
// small cursor; each form keeps only the state it needs: the radix form its
// 16-bit value, the decimal form a Mantissa (its kept digits, how many
// significant digits there are and where the point stands) and the exponent.
#include "number/number_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace velorim {
namespace {

constexpr int KEPT_DIGITS = 18;          // significant digits that enter Mantissa::kept
constexpr int EXPONENT_LIMIT = 9999;     // the exponent saturates here
constexpr int DECADE_LIMIT = 4933;       // a |decade| from here on leaves the extended range
constexpr int LARGEST_REAL_POWER = 127;  // the value given for a decade above the range
constexpr int NO_DIGIT = -1;

constexpr int REAL_FRACTION_BITS = 23;
constexpr int REAL_EXPONENT_BIAS = 127;
constexpr int REAL_MIN_NORMAL_POWER = -126;
constexpr int REAL_SUBNORMAL_UNIT = -149;  // the power of two of the smallest subnormal
constexpr int REAL_EXPONENT_FIELD_MAX = 255;
constexpr std::uint32_t REAL_SIGN_BIT = 0x80000000U;

class LineCursor {
public:
    LineCursor(std::string_view line, std::size_t& position) : line_(line), position_(position) {}

    // The next byte, or none at the end of the line.
    int peek() const {
        return position_ < line_.size() ? static_cast<unsigned char>(line_[position_]) : NO_DIGIT;
    }
    void take() { ++position_; }

    bool take_if(char expected) {
        if (peek() != static_cast<unsigned char>(expected)) return false;
        take();
        return true;
    }

private:
    std::string_view line_;
    std::size_t& position_;
};

int width(std::uint64_t value) { return static_cast<int>(std::bit_width(value)); }

bool is_skipped_before_number(int code) { return code == ' ' || code == '\t' || code == '\n'; }
bool is_decimal_digit(int code) { return code >= '0' && code <= '9'; }

// The value of a radix digit: 0-9, then A-Z in either case as 10 to 35.
int digit_value(int code) {
    if (is_decimal_digit(code)) return code - '0';
    if (code >= 'A' && code <= 'Z') return code - 'A' + 10;
    if (code >= 'a' && code <= 'z') return code - 'a' + 10;
    return NO_DIGIT;
}

int radix_base(LineCursor& cursor) {
    int base = 8;
    switch (cursor.peek()) {
        case 'B':
        case 'b':
            base = 2;
            break;
        case 'H':
        case 'h':
            base = 16;
            break;
        case 'O':
        case 'o':
        case 'Q':
        case 'q':
            base = 8;
            break;
        default:
            return base;  // the character is not taken
    }
    cursor.take();
    return base;
}

// "&" [B|H|O|Q] digits: a 16-bit pattern read as two's complement; a value
// that outgrows 16 bits gives 0.
Extended read_radix(LineCursor& cursor) {
    cursor.take();  // "&"
    const int base = radix_base(cursor);
    std::uint32_t value = 0;
    bool overflow = false;
    for (int digit = digit_value(cursor.peek()); digit != NO_DIGIT && digit < base;
         digit = digit_value(cursor.peek())) {
        cursor.take();
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        overflow = overflow || value > 0xFFFF;
        if (overflow) value = 0;
    }
    const bool negative = value >= 0x8000;
    const std::uint32_t magnitude = negative ? 0x10000 - value : value;
    return Extended::from_uint64(magnitude).with_sign(negative);
}

// The digits of a decimal number, from its first nonzero digit on: the number
// is 0.<digits> × 10^point. The counts are plain ints: an entry line holds at
// most 255 characters.
struct Mantissa {
    std::uint64_t kept = 0;  // the first KEPT_DIGITS of them as an integer; the others are only counted
    int digits = 0;          // how many there are, 0 until the first nonzero one
    int point = 0;           // how many stand before the point; with none there, minus the zeros after it
    bool any_digit = false;  // zeros included
};

Mantissa read_mantissa(LineCursor& cursor) {
    Mantissa mantissa;
    bool has_point = false;
    for (int code = cursor.peek();; code = cursor.peek()) {
        if (is_decimal_digit(code)) {
            cursor.take();
            mantissa.any_digit = true;
            if (code == '0' && mantissa.digits == 0) {
                if (has_point) --mantissa.point;  // a leading zero after the point
                continue;
            }
            if (++mantissa.digits <= KEPT_DIGITS) {
                mantissa.kept = mantissa.kept * 10 + static_cast<std::uint64_t>(code - '0');
            }
        } else if (code == '.' && !has_point) {
            cursor.take();
            has_point = true;
            mantissa.point = mantissa.digits;
        } else {
            break;
        }
    }
    if (!has_point) mantissa.point = mantissa.digits;
    return mantissa;
}

// [E|e|D|d [+|-] digits], saturating at 9999; the letter alone gives 0.
int read_exponent(LineCursor& cursor) {
    const int letter = cursor.peek();
    if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return 0;
    cursor.take();
    const bool negative = cursor.take_if('-');
    if (!negative) cursor.take_if('+');
    int exponent = 0;
    while (is_decimal_digit(cursor.peek())) {
        exponent = std::min(exponent * 10 + (cursor.peek() - '0'), EXPONENT_LIMIT);
        cursor.take();
    }
    return negative ? -exponent : exponent;
}

// The significand shifted right by count (left when count is negative),
// rounded to nearest, ties to even.
std::uint64_t shift_rounded(std::uint64_t significand, int count) {
    if (count <= 0) return significand << -count;
    if (count > 64) return 0;  // below half of the unit
    const std::uint64_t kept = count == 64 ? 0 : significand >> count;
    const std::uint64_t half = std::uint64_t{1} << (count - 1);
    const std::uint64_t rest = significand & (half | (half - 1));
    const bool up = rest > half || (rest == half && (kept & 1U) != 0);
    return kept + (up ? 1U : 0U);
}

// kept × 10^shift, or kept ÷ 10^−shift for a negative shift, where shift is
// the power of ten of the last kept digit: one rounding for the power and one
// for the result.
Extended scale(const Mantissa& mantissa, int exponent) {
    const int decade = mantissa.point + exponent;  // the value lies in [10^(decade − 1), 10^decade)
    if (decade >= DECADE_LIMIT) return Extended::power_of_two(LARGEST_REAL_POWER);
    if (decade <= -DECADE_LIMIT) return {};
    const int shift = exponent + mantissa.point - std::min(mantissa.digits, KEPT_DIGITS);
    const Extended kept = Extended::from_uint64(mantissa.kept);
    if (shift > 0) return kept * power_of_ten(shift);
    if (shift == 0) return kept;
    if (-shift >= DECADE_LIMIT) return {};
    return kept / power_of_ten(-shift);
}

// [+|-] mantissa [exponent]; the sign goes on last, on zeros too.
Extended read_decimal(LineCursor& cursor) {
    const bool negative = cursor.take_if('-');
    if (!negative) cursor.take_if('+');
    const Mantissa mantissa = read_mantissa(cursor);
    if (!mantissa.any_digit) return Extended{}.with_sign(negative);  // the exponent is not read
    const int exponent = read_exponent(cursor);
    if (mantissa.digits == 0) return Extended{}.with_sign(negative);
    return scale(mantissa, exponent).with_sign(negative);
}

}  // namespace

Extended parse_number(std::string_view line, std::size_t& position) {
    LineCursor cursor(line, position);
    while (is_skipped_before_number(cursor.peek())) cursor.take();
    return cursor.peek() == '&' ? read_radix(cursor) : read_decimal(cursor);
}

std::optional<Real> to_real(const Extended& value) {
    if (value.is_infinite()) return std::nullopt;
    const std::uint32_t sign = value.is_negative() ? REAL_SIGN_BIT : 0U;
    if (value.is_zero()) return real_from_bits(sign);

    const std::uint64_t significand = value.significand();
    const int unit = std::max<int>(value.biased_exponent(), 1) - Extended::EXPONENT_BIAS - 63;
    const int length = width(significand);
    const int top = unit + length - 1;
    // Normal: keep 24 bits. Below the normal range the unit is fixed at 2^-149.
    const int shift =
        top >= REAL_MIN_NORMAL_POWER ? length - (REAL_FRACTION_BITS + 1) : REAL_SUBNORMAL_UNIT - unit;
    const std::uint64_t rounded = shift_rounded(significand, shift);
    if (rounded == 0) return real_from_bits(sign);
    // A carry to 2^24 moves the top bit up by one; the field counts from the top bit.
    const int rounded_top = unit + shift + width(rounded) - 1;
    if (width(rounded) <= REAL_FRACTION_BITS) {
        return real_from_bits(sign | static_cast<std::uint32_t>(rounded));  // subnormal
    }
    const int field = rounded_top + REAL_EXPONENT_BIAS;
    if (field >= REAL_EXPONENT_FIELD_MAX) return std::nullopt;
    const std::uint64_t fraction = (rounded >> (width(rounded) - 1 - REAL_FRACTION_BITS)) &
                                   ((std::uint64_t{1} << REAL_FRACTION_BITS) - 1);
    return real_from_bits(sign | static_cast<std::uint32_t>(field) << REAL_FRACTION_BITS |
                          static_cast<std::uint32_t>(fraction));
}

}  // namespace velorim
