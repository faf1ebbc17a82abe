// SPDX-License-Identifier: MIT
#include "win/utf16.hpp"

#include <cstddef>
#include <cstdint>

namespace velorim::win {
namespace {

// Converts UTF-8 to UTF-16, appending to whatever the caller's string already holds. append_utf16
// takes one character at a time off the front through decode_one, which reports a malformed form
// as length 0. Bad input never stops the conversion: the offending byte becomes U+FFFD.
constexpr char16_t REPLACEMENT = 0xFFFD;

struct Decoded {
    char32_t character;
    std::size_t length;  // 0: malformed
};

// The character that starts at the front of the bytes.
Decoded decode_one(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    // Needs at least one byte, which the loop condition in append_utf16 ensures.
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;  // below it the form is overlong
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07u, least = 0x10000;
    } else {
        return {0, 0};
    }
    if (bytes.size() < length) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {0, 0};
        c = (c << 6) | (byte(i) & 0x3Fu);
    }
    // C0 80 gives 0, below its least of 0x80, so it is refused.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
    return {c, length};
}

}  // namespace

void append_utf16(std::string_view utf8, std::u16string& out) {
    while (!utf8.empty()) {
        const Decoded decoded = decode_one(utf8);
        if (decoded.length == 0) {
            out += REPLACEMENT;
            // Only one byte is dropped, so decoding resumes at the next: E2 82 41 gives U+FFFD
            // twice, then A.
            utf8.remove_prefix(1);
            continue;
        }
        const char32_t c = decoded.character;
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // U+1F600 less 0x10000 is 0xF600, which gives D83D, then DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        utf8.remove_prefix(decoded.length);
    }
}

}  // namespace velorim::win
