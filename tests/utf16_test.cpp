// SPDX-License-Identifier: MIT
// The renderer's UTF-8 as the UTF-16 text of WriteConsoleW: every glyph of
// code page 437 comes through as its one UTF-16 unit, and a broken sequence
// costs one replacement character per bad byte, never the bytes after it.
#include "screen/utf16.hpp"

#include <gtest/gtest.h>

#include <string>

#include "screen/cp437.hpp"
#include "support/case_name.hpp"

namespace velorim::testing {
namespace {

std::u16string utf16(std::string_view utf8) {
    std::u16string out;
    append_utf16(utf8, out);
    return out;
}

TEST(Utf16, EveryCodePageGlyphIsOneUnit) {
    for (int code = 0; code < 256; ++code) {
        const auto glyph = static_cast<std::uint8_t>(code);
        EXPECT_EQ(utf16(glyph_utf8(glyph)), std::u16string(1, static_cast<char16_t>(CP437_GLYPHS[glyph])))
            << "code " << code;
    }
}

TEST(Utf16, SequencesAndTextInOrder) {
    EXPECT_EQ(utf16("\x1b[2;5Hann\xc3\xa9"
                    "e\xe2\x96\x91"),
              u"\x1b[2;5Hann\u00E9e\u2591");
    EXPECT_EQ(utf16("\xf0\x9f\x98\x80"), u"\xD83D\xDE00");
    std::u16string kept = u"ab";
    append_utf16("c", kept);
    EXPECT_EQ(kept, u"abc");
}

struct Broken {
    const char* name;
    std::string_view utf8;
    std::u16string_view utf16;
};

void PrintTo(const Broken& b, std::ostream* out) { *out << b.name; }

const Broken BROKEN[] = {
    {"lone_continuation", "a\x80z", u"a\uFFFDz"},
    {"cut_at_the_end", "a\xe2\x96", u"a\uFFFD\uFFFD"},
    {"lead_then_ascii", "\xc3z", u"\uFFFDz"},
    {"overlong_slash", "\xc0\xaf", u"\uFFFD\uFFFD"},
    {"surrogate_encoded", "\xed\xa0\x80!", u"\uFFFD\uFFFD\uFFFD!"},
    {"beyond_unicode", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"invalid_lead", "\xff.", u"\uFFFD."},
};

class Utf16Broken : public ::testing::TestWithParam<Broken> {};

TEST_P(Utf16Broken, GivesOneReplacementPerBadByte) { EXPECT_EQ(utf16(GetParam().utf8), GetParam().utf16); }

INSTANTIATE_TEST_SUITE_P(Table, Utf16Broken, ::testing::ValuesIn(BROKEN), testing::CaseName{});

}  // namespace
}  // namespace velorim::testing
