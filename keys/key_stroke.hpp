// SPDX-License-Identifier: MIT
// One key press as the PC keyboard delivers it: the character code (code page
// 437; 0 for a key that gives no character) and the BIOS scan code that tells
// the keys apart.
#pragma once

#include <cstdint>

namespace velorim {

struct KeyStroke {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    friend constexpr bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

}  // namespace velorim
