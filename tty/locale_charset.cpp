// SPDX-License-Identifier: MIT
#include "tty/locale_charset.hpp"

#include <iconv.h>
#include <langinfo.h>

#include <array>
#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "screen/cp437.hpp"

namespace velorim {
namespace {

// Upper case, without '-' and '_': "utf-8", "UTF8" and "ANSI_X3.4-1968" are
// compared as "UTF8" and "ANSIX3.41968".
std::string normalized(std::string_view codeset) {
    std::string name;
    for (const char c : codeset)
        if (c != '-' && c != '_') name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// Only a UTF-8 codeset is UTF-8. ASCII (ANSI_X3.4-1968, US-ASCII...) is a
// set of its own, converted to like any other: its glyphs are ASCII's, and
// every other one, é among them, shows as "?".
bool taken_as_utf8(std::string_view codeset) {
    const std::string name = normalized(codeset);
    return name.empty() || name == "UTF8";
}

// One conversion descriptor, closed at the end of the scope.
class Converter {
public:
    explicit Converter(const std::string& codeset) : cd_(::iconv_open(codeset.c_str(), "UTF-8")) {}
    ~Converter() {
        if (open()) ::iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open answers (iconv_t)-1 when it cannot convert.
    bool open() const { return reinterpret_cast<std::intptr_t>(cd_) != -1; }

    // The one byte that the UTF-8 character becomes; none when it becomes
    // anything else or cannot be converted.
    std::optional<std::uint8_t> one_byte(std::string_view utf8) {
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // the initial shift state
        std::string in(utf8);
        std::array<char, 8> out{};
        char* in_next = in.data();
        std::size_t in_left = in.size();
        char* out_next = out.data();
        std::size_t out_left = out.size();
        if (::iconv(cd_, &in_next, &in_left, &out_next, &out_left) == static_cast<std::size_t>(-1)) return {};
        if (::iconv(cd_, nullptr, nullptr, &out_next, &out_left) == static_cast<std::size_t>(-1)) return {};
        if (in_left != 0 || out_next != out.data() + 1) return {};
        return static_cast<std::uint8_t>(out[0]);
    }

private:
    iconv_t cd_;
};

}  // namespace

std::optional<Charset> charset_of_codeset(std::string_view codeset) {
    if (taken_as_utf8(codeset)) return std::nullopt;
    Converter converter{std::string(codeset)};
    if (!converter.open()) return std::nullopt;
    EightBitBytes bytes{};
    for (std::size_t code = 0; code < bytes.size(); ++code)
        bytes[code] = converter.one_byte(glyph_utf8(static_cast<std::uint8_t>(code)));
    return Charset::eight_bit(bytes);
}

namespace {

// The locale that setlocale(LC_CTYPE, "") would take: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty.
std::string_view named_locale() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

// The codeset part of a locale's name (language_TERRITORY.codeset@modifier);
// empty when it names none.
std::string_view codeset_named(std::string_view locale) {
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return {};
    return locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
}

// A locale whose name already says the answer, UTF-8: none, C, POSIX, or a
// name with a UTF-8 codeset. Loading it would only say the same, at the price
// of reading the locale files before the banner. C and POSIX are ASCII to the
// C library, but the terminal they run on is taken to be UTF-8 (the usual
// case of LC_ALL=C); only a name that says ASCII gives ASCII.
bool named_as_utf8(std::string_view locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX") return true;
    const std::string_view codeset = codeset_named(locale);
    return !codeset.empty() && normalized(codeset) == "UTF8";
}

// ASCII alone: every other glyph as "?". For a terminal whose set is not
// UTF-8 but cannot be known, where a UTF-8 byte from 80h to 9Fh would be a
// C1 control.
Charset ascii_only() {
    EightBitBytes bytes{};
    for (std::uint8_t code = 0x20; code < 0x7F; ++code) bytes[code] = code;
    return Charset::eight_bit(bytes);
}

// The set of a codeset that is not UTF-8: ASCII alone when iconv cannot
// convert to it, or when it is not known at all.
Charset charset_not_utf8(std::string_view codeset) {
    if (!codeset.empty() && taken_as_utf8(codeset)) return Charset();
    const std::optional<Charset> charset = codeset.empty() ? std::nullopt : charset_of_codeset(codeset);
    return charset ? *charset : ascii_only();
}

}  // namespace

// A locale that cannot be loaded (not installed on this host, the usual case
// after ssh from one that has it) still names the terminal's codeset, and an
// old-style name without one (de_DE) names a legacy 8-bit set.
Charset locale_charset() {
    const std::string_view name = named_locale();
    if (named_as_utf8(name)) return Charset();
    const char* const current = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = current != nullptr ? current : "C";
    Charset charset;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        charset = charset_not_utf8(::nl_langinfo(CODESET));
    } else {
        charset = charset_not_utf8(codeset_named(name));
    }
    std::setlocale(LC_CTYPE, previous.c_str());
    return charset;
}

}  // namespace velorim
