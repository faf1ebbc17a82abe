// SPDX-License-Identifier: MIT
// One Unicode character appended to a string as its UTF-8 bytes (to a
// std::string, or to anything that takes `out += char`, at compile time too),
// and the one reader of UTF-8: a character read back from the front of bytes,
// or how far they make one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velorim {

template <typename Out>
constexpr void append_utf8(Out& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// What the bytes at the front hold: one whole character; the beginning of
// one, valid so far, that the bytes end in (more may still come); or a
// malformed one. The length is the character's bytes, the bytes of the cut
// beginning, or for a malformed one its longest valid beginning (the bad lead
// byte alone where there is none): the bytes to take as one bad character, so
// that reading goes on at the first byte that may begin a good one.
struct Utf8Read {
    enum class Status : std::uint8_t { whole, cut_short, malformed };
    Status status = Status::cut_short;
    char32_t character = 0;  // when whole
    std::size_t length = 0;
};

// Well-formed UTF-8 only: no stray continuation byte, no overlong form, no
// surrogate, nothing beyond U+10FFFF. Each byte after the lead is checked
// against the range the bytes before it allow, so a fault shows at the first
// byte that cannot go on.
constexpr Utf8Read read_utf8(std::string_view bytes) {
    using Status = Utf8Read::Status;
    if (bytes.empty()) return {};
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return {Status::whole, lead, 1};
    std::size_t length = 0;
    char32_t c = 0;
    std::uint8_t low = 0x80;  // the range of the byte after the lead
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;   // below it, overlong
        if (lead == 0xED) high = 0x9F;  // above it, a surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;   // below it, overlong
        if (lead == 0xF4) high = 0x8F;  // above it, beyond U+10FFFF
    } else {
        return {Status::malformed, 0, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) return {Status::cut_short, 0, i};
        if (byte(i) < low || byte(i) > high) return {Status::malformed, 0, i};
        c = (c << 6) | (byte(i) & 0x3Fu);
        low = 0x80, high = 0xBF;
    }
    return {Status::whole, c, length};
}

// The character at the front of the bytes and how many bytes it takes; a
// length of 0 when they do not begin with a whole, well-formed character.
struct Utf8Character {
    char32_t character = 0;
    std::size_t length = 0;
};

constexpr Utf8Character decode_utf8(std::string_view bytes) {
    const Utf8Read read = read_utf8(bytes);
    if (read.status != Utf8Read::Status::whole) return {};
    return {read.character, read.length};
}

}  // namespace velorim
