// SPDX-License-Identifier: MIT
// The one UTF-8 reader, as a table of bytes and what their front holds: a
// whole character, a beginning cut short by the end of the bytes, or a
// malformed one and how many bytes make it (its longest valid beginning), so
// that reading goes on at the first byte that may begin a good character.
#include "screen/utf8.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "support/case_name.hpp"

namespace velorim::testing {
namespace {

using Status = Utf8Read::Status;

struct Case {
    const char* name;
    std::string_view bytes;
    Status status;
    std::size_t length;
    char32_t character;  // when whole
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// clang-format off
const Case CASES[] = {
    {"ascii",                    "a\xc3",             Status::whole,     1, U'a'},
    {"two_bytes",                "\xc3\xa9z",         Status::whole,     2, U'\u00E9'},
    {"three_bytes",              "\xe2\x96\x91",      Status::whole,     3, U'\u2591'},
    {"four_bytes",               "\xf0\x9f\x98\x80",  Status::whole,     4, U'\U0001F600'},
    {"last_before_surrogates",   "\xed\x9f\xbf",      Status::whole,     3, U'\uD7FF'},
    {"last_of_unicode",          "\xf4\x8f\xbf\xbf",  Status::whole,     4, U'\U0010FFFF'},
    {"least_three_byte",         "\xe0\xa0\x80",      Status::whole,     3, U'\u0800'},
    {"nothing",                  "",                  Status::cut_short, 0, 0},
    {"lead_alone",               "\xc3",              Status::cut_short, 1, 0},
    {"three_cut_after_two",      "\xe2\x96",          Status::cut_short, 2, 0},
    {"four_cut_after_three",     "\xf0\x9f\x98",      Status::cut_short, 3, 0},
    {"stray_continuation",       "\x80z",             Status::malformed, 1, 0},
    {"overlong_two_byte_lead",   "\xc0\xaf",          Status::malformed, 1, 0},
    {"overlong_three_byte",      "\xe0\x80\x80",      Status::malformed, 1, 0},
    {"overlong_four_byte",       "\xf0\x8f\xbf\xbf",  Status::malformed, 1, 0},
    {"surrogate",                "\xed\xa0\x80",      Status::malformed, 1, 0},
    {"beyond_unicode",           "\xf4\x90\x80\x80",  Status::malformed, 1, 0},
    {"lead_beyond_f4",           "\xf5\x80\x80\x80",  Status::malformed, 1, 0},
    {"invalid_lead",             "\xff",              Status::malformed, 1, 0},
    {"lead_then_ascii",          "\xc3z",             Status::malformed, 1, 0},
    {"cut_by_a_new_lead",        "\xe2\x96\xc3\xa9",  Status::malformed, 2, 0},
    {"four_cut_by_ascii",        "\xf0\x9f\x98z",     Status::malformed, 3, 0},
};
// clang-format on

class Utf8Reads : public ::testing::TestWithParam<Case> {};

TEST_P(Utf8Reads, SayWhatTheFrontHoldsAndHowLongItIs) {
    const Case& c = GetParam();
    const Utf8Read read = read_utf8(c.bytes);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.length, c.length);
    if (c.status == Status::whole) {
        EXPECT_EQ(read.character, c.character);
    }
}

TEST_P(Utf8Reads, DecodeOnlyAWholeCharacter) {
    const Case& c = GetParam();
    const Utf8Character decoded = decode_utf8(c.bytes);
    EXPECT_EQ(decoded.length, c.status == Status::whole ? c.length : 0);
    EXPECT_EQ(decoded.character, c.status == Status::whole ? c.character : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Reads, ::testing::ValuesIn(CASES), testing::CaseName{});

// The reader works at compile time too.
static_assert(read_utf8("\xe2\x96\x91").character == U'\u2591');

}  // namespace
}  // namespace velorim::testing
