// SPDX-License-Identifier: MIT
// Random decimal entries for checking the number reader: 1 to 40 significant
// digits, leading zeros, the point anywhere or absent, exponents across the
// whole extended range and beyond, and many values next to the halfway points
// between neighbouring Reals, where rounding decides.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace velorim::testing {

class DecimalCorpus {
public:
    explicit DecimalCorpus(std::uint64_t seed) : random_(seed) {}

    std::string next() {
        const auto kind = pick(0, 9);
        if (kind < 5) return near_halfway();
        return anywhere();
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // A significant digit string (first digit not 0) of the given length.
    std::string random_digits(int count) {
        std::string digits(1, static_cast<char>('0' + pick(1, 9)));
        const bool zero_runs = pick(0, 3) == 0;
        while (static_cast<int>(digits.size()) < count) {
            digits += zero_runs && pick(0, 1) == 0 ? '0' : static_cast<char>('0' + pick(0, 9));
        }
        return digits;
    }

    // The value 0.digits × 10^decade written with leading zeros, a point
    // somewhere (or none), a sign and an exponent that makes up the rest.
    std::string lay_out(const std::string& digits, int decade) {
        std::string text;
        const int sign = pick(0, 5);
        if (sign == 0) text += '-';
        if (sign == 1) text += '+';
        const int zeros = pick(0, 3) == 0 ? pick(1, 4) : 0;
        const std::string mantissa = std::string(static_cast<std::size_t>(zeros), '0') + digits;
        const int length = static_cast<int>(mantissa.size());
        int point = pick(0, 2) == 0 ? length : pick(0, length);  // index in the mantissa
        const bool has_point = point != length || pick(0, 1) == 0;
        if (!has_point) point = length;
        text += mantissa.substr(0, static_cast<std::size_t>(point));
        if (has_point) text += '.';
        text += mantissa.substr(static_cast<std::size_t>(point));
        const int exponent = decade - (point - zeros);
        if (exponent != 0 || pick(0, 3) == 0) {
            text += "EeDd"[pick(0, 3)];
            if (exponent < 0)
                text += '-';
            else if (pick(0, 2) == 0)
                text += '+';
            text += std::to_string(exponent < 0 ? -exponent : exponent);
        }
        return text;
    }

    std::string anywhere() {
        const int count = pick(1, 40);
        int decade = 0;
        switch (pick(0, 4)) {
            case 0:
            case 1:
                decade = pick(-50, 45);
                break;  // around the Reals
            case 2:
                decade = pick(-4960, 4960);
                break;  // the extended range
            case 3:
                decade = (pick(0, 1) == 0 ? 1 : -1) * pick(4928, 4936);
                break;  // its edges
            default:
                decade = pick(-9000, 9000);
                break;  // beyond
        }
        return lay_out(random_digits(count), decade);
    }

    // A decimal text of 1 to 40 digits at or next to the midpoint between a
    // random positive finite Real and the one above it.
    std::string near_halfway() {
        const auto exponent_field = static_cast<std::uint32_t>(pick(0, 254));
        const auto fraction = static_cast<std::uint32_t>(pick(0, (1 << 23) - 1));
        const float low = std::bit_cast<float>(exponent_field << 23 | fraction);
        const float high = std::nextafter(low, std::numeric_limits<float>::infinity());
        const double middle = (static_cast<double>(low) + static_cast<double>(high)) / 2;  // exact
        const int count = pick(0, 1) == 0 ? pick(1, 40) : pick(17, 40);
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%.*e", count - 1, middle);
        std::string digits;
        const char* c = buffer;
        for (; *c != 'e'; ++c) {
            if (*c != '.') digits += *c;
        }
        const int decade = std::atoi(c + 1) + 1;
        return lay_out(digits, decade + nudge(digits));
    }

    // Sometimes one unit up or down in the last digit, or a digit more;
    // returns the change of the decade when 9...9 becomes 10...0.
    int nudge(std::string& digits) {
        switch (pick(0, 5)) {
            case 0: {
                std::size_t i = digits.size();
                while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
                if (i != 0) {
                    ++digits[i - 1];
                    break;
                }
                digits = '1' + digits;
                return 1;
            }
            case 1: {
                std::size_t i = digits.size();
                while (i > 1 && digits[i - 1] == '0') digits[--i] = '9';
                if (digits[i - 1] > (i == 1 ? '1' : '0')) --digits[i - 1];
                break;
            }
            case 2:
                digits += static_cast<char>('0' + pick(0, 9));
                break;
            default:
                break;
        }
        return 0;
    }

    std::mt19937_64 random_;
};

}  // namespace velorim::testing
