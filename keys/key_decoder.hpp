// SPDX-License-Identifier: MIT
// The terminal's input bytes as PC key presses.
//
// A terminal sends a key as one byte (a character or a control code), as a
// UTF-8 character (or one byte of its 8-bit set), or as an escape sequence (ESC [ ... final, ESC O x, and the
// Linux console's ESC [ [ x); Alt comes as an ESC in front of the key. The
// decoder turns that stream into the KeyStrokes the PC keyboard BIOS would
// give: the code page 437 character code and the scan code of the key, or
// code 0 and the extended scan code for a key that gives no character.
//
// Bytes are pushed as they arrive and keys are taken out one at a time. A key
// whose bytes may not all have come yet (a lone ESC, a CSI without its final
// byte, half a UTF-8 character) stays in the buffer: the caller waits a short
// while for more and then calls next(true), which settles it as what has come.
// Every sequence is consumed whole: an unknown or malformed one becomes one
// key with code 0 and scan 0, and the bytes after it are decoded afresh. A
// sequence that runs on longer than any key's without its final byte (a
// pasted flood of parameter bytes) becomes that key at once, and the rest of
// it is dropped as it comes: it is neither held nor parsed again and again.
//
// Plain input (not a terminal) has no Alt prefix and no waiting: ESC followed
// by anything but [ or O is Esc, and LF or CR LF is one Enter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keys/key_stroke.hpp"
#include "screen/charset.hpp"

namespace velorim {

// The erase character (DEL) where the terminal names none of its own.
inline constexpr std::uint8_t DEFAULT_ERASE = 127;

struct KeyDecoderOptions {
    std::uint8_t erase = DEFAULT_ERASE;  // the terminal's erase character (termios VERASE)
    bool plain_input = false;            // bytes from a pipe or a file, not a terminal
    // The character set typed characters come in: UTF-8, or an 8-bit set, in
    // which each byte from 80h up is one character.
    Charset charset{};
    // The terminal sends a line feed for keypad Enter: LF is Enter there, not
    // Ctrl+Enter (line_feed_is_keypad_enter).
    bool line_feed_is_enter = false;
};

// Whether the terminal that TERM names sends a line feed for keypad Enter in
// both keypad modes (keys::LINE_FEED_ENTER_TERMS).
bool line_feed_is_keypad_enter(std::string_view term);

class KeyDecoder {
public:
    explicit KeyDecoder(KeyDecoderOptions options = {});

    // Appends bytes as they arrive.
    void push(std::string_view bytes);

    // The next complete key, if any. With expired set, an incomplete key at
    // the front (lone ESC, partial sequence, partial UTF-8) is settled now.
    std::optional<KeyStroke> next(bool expired = false);

    // Bytes wait for more: the front key is not complete yet.
    bool has_partial() const;

private:
    // What is being dropped: nothing, or the rest of an overlong CSI or SS3
    // sequence, still to come.
    enum class Dropping : std::uint8_t { nothing, csi_rest, ss3_rest };

    std::string buffer_;
    std::size_t start_ = 0;  // first unread byte of buffer_
    KeyDecoderOptions options_;
    bool after_cr_ = false;  // plain input: the last key was a CR, so an LF now is its pair
    Dropping dropping_ = Dropping::nothing;

    bool drop_open_sequence(bool expired);
};

}  // namespace velorim
