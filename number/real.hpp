// SPDX-License-Identifier: MIT
// The program's one numeric type: an IEEE 754 single-precision value, and
// its one arithmetic operation, the sum rounded to a Real.
//
// A Real is formed as the extended format holds it, then rounded to single
// precision. For a sum of two Reals that is the correctly rounded single
// sum: rounding first to 64 bits and then to 24 never differs from one
// rounding to 24 when 64 >= 2 x 24 + 2 (double rounding of a sum is
// innocuous there). So every CPU that rounds the sum once to a float gives
// these bits, and so does the x87, which forms it in its 80-bit registers,
// provided the value is really stored as a float before it is used: a
// compiler that keeps it in the register (i386, FLT_EVAL_METHOD 2 and GCC's
// -fexcess-precision=fast) compares 6.99999994 where the Real is 7.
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

// left + right rounded to a Real on every CPU. The store to a volatile Real
// forces the rounding where the sum is formed with excess precision; on the
// other CPUs it costs a store and a load. Instruction counts (GCC 12, -O2,
// a function that compares the sum with 7, its ret not counted): x86-64 5
// without the store, 7 with it; i686 (x87, no SSE2) 10 without, 14 with it.
// A software sum in the program's own extended arithmetic would give the
// same bits too, but needs an addition, a conversion from Real and their
// tests, for one sum per question on CPUs that all add IEEE singles in
// hardware.
inline Real rounded_sum(Real left, Real right) {
    volatile Real sum = left + right;
    return sum;
}

}  // namespace velorim
