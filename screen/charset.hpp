// SPDX-License-Identifier: MIT
// The character set of the terminal: UTF-8, or an 8-bit set (ISO-8859-1,
// ISO-8859-15, CP850, CP437 and the like). Pure data, built once at start by
// the platform, which knows the locale, and handed to the renderer (glyphs
// out) and to the key decoder (typed characters in).
//
// An 8-bit set is given as the byte of each code page 437 glyph in that set.
// The glyphs it lacks show as "?", and so do those whose byte there would be a
// control to the terminal: below 20h, 7Fh, and 80h to 9Fh, which a terminal
// that is not in UTF-8 mode takes for C1 controls (9Bh is CSI, 9Dh OSC), so
// that no cell ever reaches it as a control function.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velorim {

// For each code page 437 code, the byte of its glyph in an 8-bit set; none
// where the set lacks the glyph.
using EightBitBytes = std::array<std::optional<std::uint8_t>, 256>;

class Charset {
public:
    // UTF-8: each glyph as its UTF-8 bytes; typed UTF-8 is read as such.
    Charset() = default;
    // The 8-bit set whose glyph bytes these are.
    static Charset eight_bit(const EightBitBytes& bytes);

    bool utf8() const { return utf8_; }
    // The bytes that show a code's glyph.
    std::string_view glyph(std::uint8_t code) const;
    // In an 8-bit set, the code page 437 code of a typed byte from 80h up;
    // none when the set's character there is not in code page 437.
    std::optional<std::uint8_t> typed(std::uint8_t byte) const;

private:
    bool utf8_ = true;
    std::array<char, 256> shown_{};
    std::array<std::optional<std::uint8_t>, 256> typed_{};
};

}  // namespace velorim
