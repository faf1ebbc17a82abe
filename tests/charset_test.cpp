// SPDX-License-Identifier: MIT
// The character sets built from the locale's codeset with the system's iconv,
// and the decoder reading typed bytes through them.
#include "screen/charset.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keys/key_decoder.hpp"
#include "tty/locale_charset.hpp"

namespace velorim::testing {
namespace {

struct SetCase {
    const char* codeset;
    char e_acute;             // how code 82h (é) shows
    char double_up;           // how code BCh (╝) shows
    char one_half;            // how code ABh (½) shows
    char typed_byte;          // a byte typed in the set...
    std::uint8_t typed_code;  // ...and the code page 437 code it is read as
    KeyStroke typed_9b;       // byte 9Bh typed: a C1 control, or a glyph of the set
};

class EightBitSet : public ::testing::TestWithParam<SetCase> {};

// Not one glyph may reach the terminal as a control: every byte written is
// printable ASCII or from A0h up, never 80h to 9Fh (C1 to a terminal that is
// not in UTF-8 mode), even where the set has a glyph there.
TEST_P(EightBitSet, WritesOnlyPrintableBytesAndReadsTypedOnes) {
    const std::optional<Charset> set = charset_of_codeset(GetParam().codeset);
#ifdef VELORIM_CROSS_LIBC_WITHOUT_GCONV
    // The cross build's libc (run under qemu) ships no iconv modules.
    if (!set) GTEST_SKIP() << "iconv cannot open " << GetParam().codeset << " in the cross build's libc";
#endif
    ASSERT_TRUE(set.has_value()) << GetParam().codeset;
    EXPECT_FALSE(set->utf8());
    for (int code = 0; code < 256; ++code) {
        const std::string_view glyph = set->glyph(static_cast<std::uint8_t>(code));
        ASSERT_EQ(glyph.size(), 1u) << "code " << code;
        const auto byte = static_cast<unsigned char>(glyph[0]);
        EXPECT_TRUE((byte >= 0x20 && byte < 0x7F) || byte >= 0xA0)
            << "code " << code << " as byte " << int(byte);
    }
    for (int code = 0x20; code < 0x7F; ++code)
        EXPECT_EQ(set->glyph(static_cast<std::uint8_t>(code)), std::string(1, static_cast<char>(code)));
    EXPECT_EQ(set->glyph(0x82), std::string(1, GetParam().e_acute));
    EXPECT_EQ(set->glyph(0xBC), std::string(1, GetParam().double_up));
    EXPECT_EQ(set->glyph(0xAB), std::string(1, GetParam().one_half));
    EXPECT_EQ(set->glyph(0x01), "?") << "the set has no smiling face";

    KeyDecoder decoder(KeyDecoderOptions{127, false, *set});
    decoder.push(std::string(1, GetParam().typed_byte) +
                 "\x9b"
                 "6n");
    EXPECT_EQ(decoder.next(), (KeyStroke{GetParam().typed_code, 0}));
    EXPECT_EQ(decoder.next(), GetParam().typed_9b);
    EXPECT_EQ(decoder.next(), (KeyStroke{'6', 0x07}));
}

// ISO-8859-15 has Œ where ISO-8859-1 has ½. CP850 and CP437 put é at 82h,
// among the bytes that are never written: there it shows as "?", and typed
// it is read. Byte 9Bh is CSI in the ISO sets, ø in CP850 (not in code page
// 437) and ¢ in CP437.
INSTANTIATE_TEST_SUITE_P(Codesets, EightBitSet,
                         ::testing::Values(SetCase{"ISO-8859-1", '\xE9', '?', '\xBD', '\xEA', 0x88, {0, 0}},
                                           SetCase{"ISO-8859-15", '\xE9', '?', '?', '\xE9', 0x82, {0, 0}},
                                           SetCase{"CP850", '?', '\xBC', '\xAB', '\x82', 0x82, {0, 0}},
                                           SetCase{"IBM437", '?', '\xBC', '\xAB', '\xA0', 0xA0, {0x9B, 0}}),
                         [](const auto& test) {
                             std::string name = test.param.codeset;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(LocaleCharset, UnicodeCodesetsKeepUtf8) {
    for (const char* codeset : {"UTF-8", "utf8", "", "NO-SUCH-CODESET"})
        EXPECT_FALSE(charset_of_codeset(codeset).has_value()) << codeset;
}

// ASCII by any of its names is ASCII: its own glyphs, every other "?" (code
// 0, an empty cell, a blank).
TEST(LocaleCharset, AsciiCodesetsAreAscii) {
    for (const char* codeset : {"ANSI_X3.4-1968", "US-ASCII", "ASCII"}) {
        const std::optional<Charset> set = charset_of_codeset(codeset);
        ASSERT_TRUE(set.has_value()) << codeset;
        EXPECT_FALSE(set->utf8());
        EXPECT_EQ(set->glyph(0), " ");
        for (int code = 1; code < 256; ++code) {
            const bool ascii = code >= 0x20 && code < 0x7F;
            EXPECT_EQ(set->glyph(static_cast<std::uint8_t>(code)),
                      ascii ? std::string(1, static_cast<char>(code)) : "?")
                << codeset << ", code " << code;
        }
    }
}

// The set a locale's name gives when no locale can be loaded (LOCPATH names a
// directory with none): é (code 82h) as it is written.
struct NamedLocale {
    const char* name;
    const char* e_acute;
};

void PrintTo(const NamedLocale& value, std::ostream* out) { *out << value.name; }

class LocaleNames : public ::testing::TestWithParam<NamedLocale> {
protected:
    void SetUp() override {
        for (const char* variable : {"LC_ALL", "LOCPATH"}) {
            const char* value = std::getenv(variable);
            saved_.emplace_back(variable,
                                value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("LOCPATH", "/nonexistent/velorim-no-locales", 1);
        ::setenv("LC_ALL", GetParam().name, 1);
    }
    void TearDown() override {
        for (const auto& [variable, value] : saved_) {
            if (value) {
                ::setenv(variable, value->c_str(), 1);
            } else {
                ::unsetenv(variable);
            }
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_P(LocaleNames, GiveTheSetTheNameSays) {
#ifdef VELORIM_CROSS_LIBC_WITHOUT_GCONV
    // The cross build's libc (run under qemu) ships no iconv modules: only the
    // sets that need none can be told there.
    if (std::string_view(GetParam().e_acute) == "\xE9" && !charset_of_codeset("ISO-8859-1"))
        GTEST_SKIP() << "iconv cannot open ISO-8859-1 in the cross build's libc";
#endif
    const Charset set = locale_charset();
    EXPECT_EQ(set.utf8(), std::string_view(GetParam().e_acute) == "\xC3\xA9");
    EXPECT_EQ(set.glyph(0x82), GetParam().e_acute);
    EXPECT_EQ(set.glyph('A'), "A");
}

INSTANTIATE_TEST_SUITE_P(Names, LocaleNames,
                         ::testing::Values(NamedLocale{"C", "\xC3\xA9"}, NamedLocale{"POSIX", "\xC3\xA9"},
                                           NamedLocale{"C.UTF-8", "\xC3\xA9"},
                                           NamedLocale{"fr_FR.utf8", "\xC3\xA9"},
                                           NamedLocale{"fr_FR.US-ASCII", "?"},
                                           NamedLocale{"en_US.ANSI_X3.4-1968", "?"},
                                           NamedLocale{"C.ASCII", "?"}, NamedLocale{"de_DE.646", "?"},
                                           NamedLocale{"fr_FR.ISO-8859-1", "\xE9"}, NamedLocale{"de_DE", "?"},
                                           NamedLocale{"de_DE.NO-SUCH-SET@euro", "?"}),
                         [](const auto& test) {
                             std::string name = test.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(LocaleCharset, TheDefaultIsUtf8) {
    const Charset utf8;
    EXPECT_TRUE(utf8.utf8());
    EXPECT_EQ(utf8.glyph(0x82), "\xC3\xA9");
    EXPECT_EQ(utf8.typed(0xE9), std::nullopt);
}

}  // namespace
}  // namespace velorim::testing
