// SPDX-License-Identifier: MIT
// Rows of UTF-8 text as the tests compare them: trailing blanks cut, or only
// the first columns a narrower terminal shows, one character a column.
#pragma once

#include <cstddef>
#include <string>

namespace velorim::testing {

inline std::string trimmed(std::string text) {
    const auto last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

// The first `columns` characters of a row of UTF-8 text.
inline std::string first_columns(const std::string& text, int columns) {
    std::size_t end = 0;
    for (int column = 0; column < columns && end < text.size(); ++column) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return text.substr(0, end);
}

}  // namespace velorim::testing
