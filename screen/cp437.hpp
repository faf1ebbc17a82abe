// SPDX-License-Identifier: MIT
// Code page 437 as Unicode: every one of the 256 codes is a glyph, the codes
// below 20h and 7Fh included, so that no code ever acts on the terminal as a
// control function. Code 0 is shown as an empty cell.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velorim {

// Defined constexpr in cp437.cpp. clang-tidy 14, reading the web build,
// takes this declaration for a dynamic initialization.
extern const std::array<char32_t, 256> CP437_GLYPHS;  // NOLINT(bugprone-dynamic-static-initializers)

// The UTF-8 bytes of a code's glyph (1 to 3 bytes).
std::string_view glyph_utf8(std::uint8_t code);

// The code whose glyph is this character, for typed input; none when code
// page 437 lacks it. Characters below 20h and 7Fh stand for themselves.
std::optional<std::uint8_t> cp437_from_unicode(char32_t character);

}  // namespace velorim
