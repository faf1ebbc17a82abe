// SPDX-License-Identifier: MIT
// The terminal's character set as the locale names it. The terminal is taken
// to be UTF-8, and so it stays for a UTF-8 codeset and for the C and POSIX
// locales. Any other codeset that the system's iconv knows, such as
// ISO-8859-1, ISO-8859-15, CP850, CP437 or ASCII (fr_FR.US-ASCII,
// en_US.ANSI_X3.4-1968), is an 8-bit set: the byte of each code page 437
// glyph there is found with iconv once, at start; a glyph that has no single
// byte there shows as "?".
#pragma once

#include <optional>
#include <string_view>

#include "screen/charset.hpp"

namespace velorim {

// The 8-bit set named codeset (as nl_langinfo(CODESET) spells it); none for
// UTF-8 and codesets iconv cannot convert to.
std::optional<Charset> charset_of_codeset(std::string_view codeset);

// The set of LC_CTYPE's codeset as the environment sets it (LC_ALL,
// LC_CTYPE, LANG), read from the locale's name when the locale cannot be
// loaded: UTF-8 for UTF-8, C and POSIX; ASCII alone for ASCII and for a set
// other than UTF-8 that iconv cannot convert to or that no name says. The
// program's own locale is left as it was.
Charset locale_charset();

}  // namespace velorim
