// SPDX-License-Identifier: MIT
#include "screen/utf16.hpp"

#include "screen/utf8.hpp"

namespace velorim {
namespace {

// Re-encodes UTF-8 as UTF-16 one character at a time, putting a replacement in for what does not
// decode.
constexpr char16_t REPLACEMENT = 0xFFFD;

}  // namespace

void append_utf16(std::string_view utf8, std::u16string& out) {
    while (!utf8.empty()) {
        const Utf8Character decoded = decode_utf8(utf8);
        if (decoded.length == 0) {
            out += REPLACEMENT;
            utf8.remove_prefix(1);
            continue;
        }
        const char32_t c = decoded.character;
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, giving
            // 0xD83D and 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        utf8.remove_prefix(decoded.length);
    }
}

}  // namespace velorim
