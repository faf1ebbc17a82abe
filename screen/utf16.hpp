// SPDX-License-Identifier: MIT
// The renderer's UTF-8 bytes as the UTF-16 text that WriteConsoleW takes, so
// that the console's code page never comes into play. Pure.
#pragma once

#include <string>
#include <string_view>

namespace velorim {

// Appends the UTF-8 text as UTF-16; a malformed or cut sequence gives one
// U+FFFD for its first byte, and decoding goes on after that byte.
void append_utf16(std::string_view utf8, std::u16string& out);

}  // namespace velorim
