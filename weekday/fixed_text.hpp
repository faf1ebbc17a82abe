// SPDX-License-Identifier: MIT
// Texts of a fixed length built at compile time: a row of one repeated
// character, or a body placed after a number of leading spaces and filled up
// with spaces to the full length. The length is part of the type, so a body
// that does not fit is a compile error, not a shorter row.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>

#include "screen/text_screen.hpp"

namespace velorim {

template <std::size_t N>
class FixedText {
public:
    constexpr explicit FixedText(char repeated) { chars_.fill(repeated); }

    constexpr FixedText(std::size_t leading_spaces, Text body) {
        if (leading_spaces + body.size() > N) throw std::length_error("text longer than its row");
        chars_.fill(' ');
        for (std::size_t i = 0; i < body.size(); ++i) chars_[leading_spaces + i] = body[i];
    }

    constexpr Text text() const { return Text(chars_.data(), N); }

private:
    std::array<char, N> chars_{};
};

}  // namespace velorim
