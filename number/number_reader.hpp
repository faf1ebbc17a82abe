// SPDX-License-Identifier: MIT
// The number reader: turns the beginning of an entry line into an extended
// value, and that value into a Real.
//
// Grammar, from the read position: blanks (space, tab, line feed) are
// skipped; then either the radix form "&" [B|H|O|Q] digits, a 16-bit two's
// complement value, or the decimal form [+|-] digits and one point
// [E|e|D|d [+|-] digits]. The first character that does not fit ends the
// number and stays unread; a line that holds no number reads as 0. Nothing
// here fails: only the conversion to a Real can, when the value is too large.
//
// A decimal number keeps its first 18 significant digits exactly, in a 64-bit
// integer, counts the others without rounding them, and is scaled by one
// multiplication or division by a power of ten in the extended format.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "number/extended.hpp"
#include "number/real.hpp"

namespace velorim {

// Reads one number from line[position...] (bytes 0 to 255) and advances
// position past the characters the number took.
Extended parse_number(std::string_view line, std::size_t& position);

// The nearest Real, ties to even, subnormals and zeros included and the sign
// kept (−0 stays negative). None when the rounded magnitude is above the
// largest finite Real: every value from (2 − 2^−24) × 2^127 up, which is
// run-time error 6.
std::optional<Real> to_real(const Extended& value);

}  // namespace velorim
