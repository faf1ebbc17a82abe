// SPDX-License-Identifier: MIT
#include "screen/cp437.hpp"

#include <gtest/gtest.h>

#include <set>

namespace velorim::testing {
namespace {

// Checks the code page 437 table in both directions: code to glyph, glyph to UTF-8, and typed
// character back to code. The lookup back depends on codes 1 to 255 having distinct glyphs, which
// the first test establishes.
TEST(Cp437, EveryCodeIsAPrintableGlyphAndNoTwoShareOne) {
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) {
        const char32_t g = CP437_GLYPHS[static_cast<std::size_t>(code)];
        EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << "code " << code << " maps to a control";
        EXPECT_TRUE(seen.insert(g).second) << "code " << code << " shares a glyph";
    }
    // Code 0 shows as a blank, the glyph of 20h too, so the loop above starts at 1.
    EXPECT_EQ(CP437_GLYPHS[0], U' ');
}

TEST(Cp437, KnownGlyphsAndTheirUtf8) {
    EXPECT_EQ(glyph_utf8(0x82), "\xC3\xA9");      // é
    EXPECT_EQ(glyph_utf8(0x88), "\xC3\xAA");      // ê
    EXPECT_EQ(glyph_utf8(0x01), "\xE2\x98\xBA");  // ☺
    EXPECT_EQ(glyph_utf8(0x7F), "\xE2\x8C\x82");  // ⌂
    EXPECT_EQ(glyph_utf8(0xDB), "\xE2\x96\x88");  // █
    EXPECT_EQ(glyph_utf8('A'), "A");
    EXPECT_EQ(glyph_utf8(0x00), " ");
}

TEST(Cp437, TypedCharactersFindTheirCodes) {
    EXPECT_EQ(cp437_from_unicode(U'\u00E9'), 0x82);
    EXPECT_EQ(cp437_from_unicode(U'\u00EA'), 0x88);
    EXPECT_EQ(cp437_from_unicode(U'7'), '7');
    EXPECT_EQ(cp437_from_unicode(U'\u263A'), 0x01);
    EXPECT_EQ(cp437_from_unicode(U'\u00A0'), 0xFF);
    EXPECT_EQ(cp437_from_unicode(U'\u20AC'), std::nullopt);  // € is not in the code page
    // Starts at 1 because the blank has two codes, and a lookup can return only one: 20h, not 0.
    for (int code = 1; code < 256; ++code)
        EXPECT_EQ(cp437_from_unicode(CP437_GLYPHS[static_cast<std::size_t>(code)]), code);
}

}  // namespace
}  // namespace velorim::testing
