// SPDX-License-Identifier: MIT
// The program's one numeric type: an IEEE 754 single-precision value.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

namespace velorim {

using Real = float;
static_assert(std::numeric_limits<Real>::is_iec559 && std::numeric_limits<Real>::digits == 24,
              "Real must be IEEE 754 single precision");

// The Real whose IEEE 754 bit pattern is bits. (std::bit_cast would do, but
// the libc++ of some toolchains we build with, Emscripten 3.1 among them,
// lacks it.)
inline Real real_from_bits(std::uint32_t bits) {
    static_assert(sizeof(Real) == sizeof bits);
    Real value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace velorim
