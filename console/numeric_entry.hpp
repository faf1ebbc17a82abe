// SPDX-License-Identifier: MIT
// Prompted numeric entry: the prompt and "? ", a one-line editor with a
// handful of editing keys, the end of the row, and the number read from the
// start of the line, rounded to a Real. A line that holds no number gives 0;
// whatever follows the number is ignored. A number too large for a Real is
// run-time error 6, reported at the position of the step that asked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console.hpp"
#include "number/real.hpp"

namespace velorim {

// The typed line holds at most this many bytes, any value 0 to 255 included;
// a key typed on a full line is ignored.
inline constexpr std::size_t ENTRY_LINE_LENGTH = 255;

// The whole entry. Shows the cursor while it reads keys until Enter, echoing
// and editing on the screen. Does not return when the number is too large for
// a Real.
Real input_number(Console& console, Text prompt, std::uint32_t position);

}  // namespace velorim
