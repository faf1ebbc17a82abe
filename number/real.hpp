// SPDX-License-Identifier: MIT
// The program's one numeric type: an IEEE 754 single-precision value.
#pragma once

#include <limits>

namespace velorim {

using Real = float;
static_assert(std::numeric_limits<Real>::is_iec559 && std::numeric_limits<Real>::digits == 24,
              "Real must be IEEE 754 single precision");

}  // namespace velorim
