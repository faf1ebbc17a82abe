// SPDX-License-Identifier: MIT
#include "screen/charset.hpp"

#include "screen/cp437.hpp"

namespace velorim {
namespace {

constexpr char MISSING = '?';

// A byte that every terminal shows as a glyph, in UTF-8 mode or not.
constexpr bool printable(std::uint8_t byte) { return (byte >= 0x20 && byte < 0x7F) || byte >= 0xA0; }

}  // namespace

Charset Charset::eight_bit(const EightBitBytes& bytes) {
    Charset set;
    set.utf8_ = false;
    for (std::size_t code = 0; code < bytes.size(); ++code) {
        const std::optional<std::uint8_t> byte = bytes[code];
        set.shown_[code] = byte && printable(*byte) ? static_cast<char>(*byte) : MISSING;
        // The first code with a byte keeps it: code 0 and 20h share the blank,
        // which is below 80h and never looked up.
        if (byte && *byte >= 0x80 && !set.typed_[*byte]) set.typed_[*byte] = static_cast<std::uint8_t>(code);
    }
    return set;
}

std::string_view Charset::glyph(std::uint8_t code) const {
    if (utf8_) return glyph_utf8(code);
    return {&shown_[code], 1};
}

std::optional<std::uint8_t> Charset::typed(std::uint8_t byte) const {
    if (utf8_) return std::nullopt;
    return typed_[byte];
}

}  // namespace velorim
