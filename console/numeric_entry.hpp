// SPDX-License-Identifier: MIT
// Prompted numeric entry: the prompt and "? ", a one-line editor with a
// handful of editing keys, the end of the row, and the number read from the
// start of the line, rounded to a Real. A line that holds no number gives 0;
// whatever follows the number is ignored. A number too large for a Real is
// run-time error 6, reported at the position of the step that asked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.hpp"
#include "number/real.hpp"

namespace velorim {

inline constexpr std::size_t ENTRY_LINE_LENGTH = 255;

// The typed line: at most 255 bytes, any value 0 to 255 included.
class EntryLine {
public:
    bool empty() const { return length_ == 0; }
    bool full() const { return length_ == ENTRY_LINE_LENGTH; }
    std::size_t size() const { return length_; }
    void clear() { length_ = 0; }
    void append(std::uint8_t code) { chars_[length_++] = static_cast<char>(code); }
    void remove_last() { --length_; }
    std::string_view text() const { return {chars_.data(), length_}; }

private:
    std::array<char, ENTRY_LINE_LENGTH> chars_{};
    std::size_t length_ = 0;
};

// Shows the cursor, reads keys until Enter, echoing and editing on the
// screen, and leaves the typed text in `line`.
void edit_line(Console& console, EntryLine& line);

// The whole entry. Does not return when the number is too large for a Real.
Real input_number(Console& console, Text prompt, std::uint32_t position);

}  // namespace velorim
