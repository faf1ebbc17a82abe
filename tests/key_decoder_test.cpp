// SPDX-License-Identifier: MIT
// The key decoder, as tables of terminal bytes and the PC keys they give.
// Expected scan codes are those of the PC/AT keyboard BIOS (INT 16h).
#include "keys/key_decoder.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.hpp"
#include "support/key_stroke_print.hpp"

namespace velorim::testing {
namespace {

using Keys = std::vector<KeyStroke>;

// The char code stays 0, so the scan code alone tells these keys apart: ext(0x4B) is Left and
// ext(0x4D) is Right.
constexpr KeyStroke ext(std::uint8_t scan) { return {0, scan}; }
// The cast is needed where char is signed: there '\x82' is negative, and braces refuse to narrow
// it to std::uint8_t. With the cast the code becomes 0x82.
constexpr KeyStroke chr(char code, std::uint8_t scan) { return {static_cast<std::uint8_t>(code), scan}; }
// This equals ext(0), so a row that expects ext(0x00), such as partial_alt_sequence, expects the
// same value.
constexpr KeyStroke UNKNOWN{0, 0};
constexpr KeyStroke ESC{0x1B, 0x01};
// Ctrl+Enter has the same scan code, 0x1C, but the code 0x0A, so a test that compared scans alone
// would not tell the two apart.
constexpr KeyStroke ENTER{0x0D, 0x1C};

// Pushes the bytes at once, takes every complete key, then settles the rest
// as if the Esc wait had passed.
Keys decode(std::string_view bytes, KeyDecoderOptions options = {}) {
    // A new decoder for each call keeps rows independent: no partial sequence or other state
    // passes from one case to the next.
    KeyDecoder decoder(options);
    decoder.push(bytes);
    // The first loop stops where the front of the input is not yet a complete key. The second also
    // has to loop, because settling can give more than one key: "\x1b\x1b" becomes ESC and ESC.
    Keys keys;
    while (const auto key = decoder.next()) keys.push_back(*key);
    while (const auto key = decoder.next(true)) keys.push_back(*key);
    // Once next(true) has nothing more to give, no bytes may be left waiting. The check is
    // non-fatal, so the keys are still returned and compared.
    EXPECT_FALSE(decoder.has_partial());
    return keys;
}

// The same, one byte per push, taking the keys after each.
Keys decode_bytewise(std::string_view bytes, KeyDecoderOptions options = {}) {
    KeyDecoder decoder(options);
    // The wait is settled only after the last byte. Between bytes next() is called without true,
    // so a sequence that is still growing stays whole instead of breaking up into ESC and typed
    // characters.
    Keys keys;
    for (const char byte : bytes) {
        // The explicit length of 1 matters: a single char has no terminator after it, and the byte
        // may itself be NUL, as in the ctrl_2 row.
        decoder.push(std::string_view(&byte, 1));
        while (const auto key = decoder.next()) keys.push_back(*key);
    }
    while (const auto key = decoder.next(true)) keys.push_back(*key);
    return keys;
}

// One row: terminal bytes and the exact keys they must give, in order. The view points into a
// string literal, which outlives the tests. The name becomes part of the test's name, so it must
// be unique within its instantiation and use only letters, digits and underscores.
struct Case {
    const char* name;
    std::string_view bytes;
    Keys keys;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// A failure then shows the row's name and not raw control bytes.
void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

// Each INSTANTIATE_TEST_SUITE_P below that names this fixture runs both of its TEST_P bodies over
// its rows, so a new row is checked in one push and byte by byte.
class TerminalKeys : public ::testing::TestWithParam<Case> {};

TEST_P(TerminalKeys, GiveThePcKeys) { EXPECT_EQ(decode(GetParam().bytes), GetParam().keys); }

// The bytewise result is compared with decode() and not with the table, so a wrong expectation in
// a row fails only the test above, while a failure here means that the result depends on how the
// bytes were split.
TEST_P(TerminalKeys, GiveTheSameKeysWhenTheBytesComeOneByOne) {
    EXPECT_EQ(decode_bytewise(GetParam().bytes), decode(GetParam().bytes));
}

using namespace std::string_view_literals;

// The scan names the physical key, so both characters of a key share it: '1' and '!' are both
// 0x02. Ctrl with a letter keeps the control code and takes the letter's scan, as 0x03 with the
// scan of C, 0x2E. The ctrl_2 row needs the sv suffix: built from a plain "\0", the view would end
// at the NUL and be empty.
INSTANTIATE_TEST_SUITE_P(
    Characters, TerminalKeys,
    ::testing::Values(
        Case{"a", "a", {chr('a', 0x1E)}}, Case{"A", "A", {chr('A', 0x1E)}},
        Case{"z_m", "zm", {chr('z', 0x2C), chr('m', 0x32)}},
        Case{"digits", "190", {chr('1', 0x02), chr('9', 0x0A), chr('0', 0x0B)}},
        Case{"shifted_digits", "!@)", {chr('!', 0x02), chr('@', 0x03), chr(')', 0x0B)}},
        Case{"space", " ", {chr(' ', 0x39)}},
        Case{"signs", "-_=+", {chr('-', 0x0C), chr('_', 0x0C), chr('=', 0x0D), chr('+', 0x0D)}},
        Case{"brackets", "[{]}", {chr('[', 0x1A), chr('{', 0x1A), chr(']', 0x1B), chr('}', 0x1B)}},
        Case{"punctuation",
             ";:'\"`~\\|",
             {chr(';', 0x27), chr(':', 0x27), chr('\'', 0x28), chr('"', 0x28), chr('`', 0x29), chr('~', 0x29),
              chr('\\', 0x2B), chr('|', 0x2B)}},
        Case{
            "comma_point_slash",
            ",<.>/?",
            {chr(',', 0x33), chr('<', 0x33), chr('.', 0x34), chr('>', 0x34), chr('/', 0x35), chr('?', 0x35)}},
        Case{"enter", "\r", {ENTER}}, Case{"line_feed_is_ctrl_enter", "\n", {chr('\n', 0x1C)}},
        Case{"tab", "\t", {chr('\t', 0x0F)}}, Case{"delete_byte_is_backspace", "\x7f", {chr('\b', 0x0E)}},
        Case{"ctrl_h_is_backspace", "\b", {chr('\b', 0x0E)}}, Case{"ctrl_c", "\x03", {chr('\x03', 0x2E)}},
        Case{"ctrl_a_ctrl_z", "\x01\x1a", {chr('\x01', 0x1E), chr('\x1a', 0x2C)}},
        Case{"ctrl_2", "\0"sv, {ext(0x03)}},
        Case{"ctrl_backslash_to_minus",
             "\x1c\x1d\x1e\x1f",
             {chr('\x1c', 0x2B), chr('\x1d', 0x1B), chr('\x1e', 0x07), chr('\x1f', 0x0C)}}),
    testing::CaseName{});

// A character found in the PC code page gives its code there with scan 0, as no single key stands
// for it: C3 A9 is U+00E9, code 0x82. Malformed input gives UNKNOWN and decoding goes on: E2 96
// cut by ESC is one UNKNOWN, and the ESC still starts its own sequence, while each byte of C0 AF
// is rejected by itself. "\303a" is octal because "\xc3a" would read the 'a' as a third hex digit.
INSTANTIATE_TEST_SUITE_P(
    Utf8, TerminalKeys,
    ::testing::Values(Case{"e_acute", "\xc3\xa9", {chr('\x82', 0)}},
                      Case{"e_circumflex", "\xc3\xaa", {chr('\x88', 0)}},
                      Case{"pound", "\xc2\xa3", {chr('\x9c', 0)}},
                      Case{"light_shade", "\xe2\x96\x91", {chr('\xb0', 0)}},
                      Case{"smiley_glyph", "\xe2\x98\xba", {chr('\x01', 0)}},
                      // The glyphs of the editing keys' codes give those codes, as
                      // Alt and the keypad do on the PC: Enter, Esc and Backspace.
                      Case{"eighth_note_glyph_is_code_0d", "\xe2\x99\xaa", {chr('\x0d', 0)}},
                      Case{"left_arrow_glyph_is_code_1b", "\xe2\x86\x90", {chr('\x1b', 0)}},
                      Case{"inverse_bullet_glyph_is_code_08", "\xe2\x97\x98", {chr('\x08', 0)}},
                      Case{"euro_not_in_code_page", "\xe2\x82\xac", {UNKNOWN}},
                      Case{"emoji_not_in_code_page", "\xf0\x9f\x98\x80", {UNKNOWN}},
                      Case{"stray_continuation", "\x80", {UNKNOWN}}, Case{"invalid_lead", "\xff", {UNKNOWN}},
                      Case{"lead_before_ascii", "\303a", {UNKNOWN, chr('a', 0x1E)}},
                      Case{"truncated_before_escape", "\xe2\x96\x1b[D", {UNKNOWN, ext(0x4B)}},
                      Case{"overlong", "\xc0\xaf", {UNKNOWN, UNKNOWN}},
                      Case{"surrogate", "\xed\xa0\x80", {UNKNOWN, UNKNOWN, UNKNOWN}}),
    testing::CaseName{});

// The second parameter is 1 plus a bit mask: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta. So 5 is Ctrl and Left
// gives 0x73; 7 is 1+2+4, where Alt wins and gives 0x9B; 6 is 1+1+4, where Ctrl wins. The rxvt
// forms carry the modifier in the last byte instead: '$' is Shift, '^' is Ctrl, '@' is both, and
// lower-case arrow letters are Shift after '[' and Ctrl after 'O'. An ESC in front adds Alt.
INSTANTIATE_TEST_SUITE_P(
    CursorKeys, TerminalKeys,
    ::testing::Values(
        Case{"csi_arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {ext(0x48), ext(0x50), ext(0x4D), ext(0x4B)}},
        Case{"ss3_arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {ext(0x48), ext(0x50), ext(0x4D), ext(0x4B)}},
        Case{"home_end", "\x1b[H\x1b[F\x1bOH\x1bOF", {ext(0x47), ext(0x4F), ext(0x47), ext(0x4F)}},
        Case{"vt220_home_end", "\x1b[1~\x1b[4~", {ext(0x47), ext(0x4F)}},
        Case{"rxvt_home_end", "\x1b[7~\x1b[8~", {ext(0x47), ext(0x4F)}},
        Case{"insert_delete", "\x1b[2~\x1b[3~", {ext(0x52), ext(0x53)}},
        Case{"pages", "\x1b[5~\x1b[6~", {ext(0x49), ext(0x51)}},
        Case{"ctrl_arrows",
             "\x1b[1;5A\x1b[1;5B\x1b[1;5C\x1b[1;5D",
             {ext(0x8D), ext(0x91), ext(0x74), ext(0x73)}},
        Case{"ctrl_home_end", "\x1b[1;5H\x1b[1;5F", {ext(0x77), ext(0x75)}},
        Case{"ctrl_pages", "\x1b[5;5~\x1b[6;5~", {ext(0x84), ext(0x76)}},
        Case{"ctrl_insert_delete", "\x1b[2;5~\x1b[3;5~", {ext(0x92), ext(0x93)}},
        Case{"alt_arrows",
             "\x1b[1;3A\x1b[1;3B\x1b[1;3C\x1b[1;3D",
             {ext(0x98), ext(0xA0), ext(0x9D), ext(0x9B)}},
        Case{"alt_home_end_pages",
             "\x1b[1;3H\x1b[1;3F\x1b[5;3~\x1b[6;3~",
             {ext(0x97), ext(0x9F), ext(0x99), ext(0xA1)}},
        Case{"alt_insert_delete", "\x1b[2;3~\x1b[3;3~", {ext(0xA2), ext(0xA3)}},
        Case{"shift_arrow_is_arrow", "\x1b[1;2D\x1b[1;2A", {ext(0x4B), ext(0x48)}},
        Case{"alt_wins_over_ctrl", "\x1b[1;7D", {ext(0x9B)}},
        Case{"ctrl_wins_over_shift", "\x1b[1;6D", {ext(0x73)}}, Case{"meta_as_alt", "\x1b[1;9D", {ext(0x9B)}},
        Case{"empty_first_parameter", "\x1b[;5D", {ext(0x73)}},
        Case{"rxvt_shift_arrows", "\x1b[a\x1b[b\x1b[c\x1b[d", {ext(0x48), ext(0x50), ext(0x4D), ext(0x4B)}},
        Case{"rxvt_ctrl_arrows", "\x1bOa\x1bOb\x1bOc\x1bOd", {ext(0x8D), ext(0x91), ext(0x74), ext(0x73)}},
        Case{"rxvt_shift_delete", "\x1b[3$", {ext(0x53)}},
        Case{"rxvt_ctrl_insert_home", "\x1b[2^\x1b[7^", {ext(0x92), ext(0x77)}},
        Case{"rxvt_ctrl_shift_end", "\x1b[8@", {ext(0x75)}},
        Case{"rxvt_alt_arrow", "\x1b\x1b[D\x1b\x1bOd", {ext(0x9B), ext(0x9B)}},
        Case{"shift_tab", "\x1b[Z", {ext(0x0F)}}, Case{"ctrl_shift_tab", "\x1b[1;6Z", {ext(0x94)}},
        Case{"keypad_application_mode",
             "\x1bOM\x1bOp\x1bOy\x1bOj\x1bOm",
             {ENTER, chr('0', 0x52), chr('9', 0x49), chr('*', 0x37), chr('-', 0x4A)}}),
    testing::CaseName{});

// F1 to F10 run without gaps within each modifier: plain from 0x3B, Shift from 0x54, Ctrl from
// 0x5E, Alt from 0x68. Ctrl+F4 is thus 0x5E + 3 = 0x61. F11 and F12 stand apart, from 0x85. The
// numbers before '~' do have gaps (16, 22, 27 and 30), so they can't be turned into a key by one
// subtraction. Number 25 already means Shift+F3; with '^' Ctrl is added and wins, giving 0x5E + 2
// = 0x60.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, TerminalKeys,
    ::testing::Values(
        Case{"ss3_f1_to_f4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E)}},
        Case{"csi_f1_to_f4", "\x1b[P\x1b[Q\x1b[R\x1b[S", {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E)}},
        Case{"vt220_f1_to_f5",
             "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
             {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E), ext(0x3F)}},
        Case{"vt220_f6_to_f10",
             "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
             {ext(0x40), ext(0x41), ext(0x42), ext(0x43), ext(0x44)}},
        Case{"f11_f12", "\x1b[23~\x1b[24~", {ext(0x85), ext(0x86)}},
        Case{"linux_f1_to_f5",
             "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
             {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E), ext(0x3F)}},
        Case{"xterm_modified_f1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {ext(0x54), ext(0x5E), ext(0x68)}},
        Case{"xterm_modified_f4", "\x1b[1;2S\x1b[1;5S\x1b[1;3S", {ext(0x57), ext(0x61), ext(0x6B)}},
        Case{"old_xterm_modified_ss3", "\x1bO2P\x1bO5Q\x1bO1;3R", {ext(0x54), ext(0x5F), ext(0x6A)}},
        Case{"xterm_modified_f5_f10", "\x1b[15;2~\x1b[21;5~\x1b[21;3~", {ext(0x58), ext(0x67), ext(0x71)}},
        Case{"xterm_modified_f11_f12",
             "\x1b[23;2~\x1b[24;2~\x1b[23;5~\x1b[24;5~\x1b[23;3~\x1b[24;3~",
             {ext(0x87), ext(0x88), ext(0x89), ext(0x8A), ext(0x8B), ext(0x8C)}},
        Case{"f13_to_f20_are_shift_f3_to_f10",
             "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
             {ext(0x56), ext(0x57), ext(0x58), ext(0x59), ext(0x5A), ext(0x5B), ext(0x5C), ext(0x5D)}},
        Case{"rxvt_ctrl_f1", "\x1b[11^", {ext(0x5E)}},
        Case{"rxvt_shift_f11_f12", "\x1b[23$\x1b[24$", {ext(0x87), ext(0x88)}},
        Case{"rxvt_ctrl_shift_f3", "\x1b[25^", {ext(0x60)}},
        Case{"alt_f1_by_prefix", "\x1b\x1bOP", {ext(0x68)}}),
    testing::CaseName{});

// With Alt the character is dropped and the code is 0, so "\033a" and "\033A" are the same key.
// The digit row moves to scans 0x78 to 0x83, while Alt+Space stays a plain space. An ESC that
// can't be a prefix is a key of its own: before UTF-8 bytes, or as the first of "\x1b\x1bx", where
// the second ESC makes Alt+X. The octal escapes keep a following hex digit out of the escape,
// since octal ones end after three digits.
INSTANTIATE_TEST_SUITE_P(
    AltKeys, TerminalKeys,
    ::testing::Values(
        Case{"alt_letters", "\033a\033A\x1bz\x1bq", {ext(0x1E), ext(0x1E), ext(0x2C), ext(0x10)}},
        Case{"alt_digits", "\0331\0332\0339\0330", {ext(0x78), ext(0x79), ext(0x80), ext(0x81)}},
        Case{"alt_minus_equals", "\x1b-\x1b=", {ext(0x82), ext(0x83)}},
        Case{"alt_shifted_digit", "\x1b!", {ext(0x78)}},
        Case{"alt_punctuation", "\x1b;\x1b,\x1b/", {ext(0x27), ext(0x33), ext(0x35)}},
        Case{"alt_tab", "\x1b\t", {ext(0xA5)}}, Case{"alt_backspace", "\x1b\x7f", {ext(0x0E)}},
        Case{"alt_enter", "\x1b\r", {ext(0x1C)}}, Case{"alt_space_is_space", "\x1b ", {chr(' ', 0x39)}},
        Case{"alt_ctrl_letter", "\x1b\x01", {ext(0x1E)}},
        Case{"esc_before_utf8", "\x1b\xc3\xa9", {ESC, chr('\x82', 0)}},
        Case{"esc_esc_letter", "\x1b\x1bx", {ESC, ext(0x2D)}}),
    testing::CaseName{});

// A well-formed sequence with no key is taken whole as one UNKNOWN, so none of its characters is
// typed. A byte that can't belong to it cuts it and is then decoded afresh: "\x1b[12\x03" gives
// UNKNOWN and Ctrl+C. A lone parameter is no modifier in "\x1b[5A", though it is one after ESC O,
// as in "\x1bO5Q" among the function keys.
INSTANTIATE_TEST_SUITE_P(
    UnknownSequences, TerminalKeys,
    ::testing::Values(Case{"unknown_tilde_number", "\x1b[99~", {UNKNOWN}},
                      Case{"unknown_then_typed", "\x1b[99~ab", {UNKNOWN, chr('a', 0x1E), chr('b', 0x30)}},
                      Case{"private_reply", "\x1b[?1;2c", {UNKNOWN}},
                      Case{"mouse_report", "\x1b[<0;10;5M", {UNKNOWN}},
                      Case{"three_parameters", "\x1b[1;2;3A", {UNKNOWN}},
                      Case{"cursor_count", "\x1b[5A", {UNKNOWN}},
                      Case{"modifier_out_of_range", "\x1b[1;99A\x1b[3;1000~", {UNKNOWN, UNKNOWN}},
                      Case{"subparameters", "\x1b[1:5A", {UNKNOWN}},
                      Case{"kitty_key", "\x1b[97;5u", {UNKNOWN}}, Case{"intermediate", "\x1b[1 q", {UNKNOWN}},
                      Case{"parameter_after_intermediate", "\x1b[ 1A", {UNKNOWN}},
                      Case{"cut_by_control", "\x1b[12\x03", {UNKNOWN, chr('\x03', 0x2E)}},
                      Case{"cut_by_escape", "\x1b[1\x1b[A", {UNKNOWN, ext(0x48)}},
                      Case{"cut_by_utf8", "\x1b[1\xc3\xa9", {UNKNOWN, chr('\x82', 0)}},
                      Case{"unknown_ss3", "\x1bOz", {UNKNOWN}},
                      Case{"ss3_cut_by_control", "\x1bO\x03", {UNKNOWN, chr('\x03', 0x2E)}},
                      Case{"ss3_bad_parameters", "\x1bO2;3;4P\x1bO0P", {UNKNOWN, UNKNOWN}},
                      Case{"linux_unknown", "\x1b[[Z", {UNKNOWN}},
                      Case{"linux_cut_by_control", "\x1b[[\x03", {UNKNOWN, chr('\x03', 0x2E)}},
                      Case{"keys_after_sequences",
                           "\x1b[Dab\x1bOP1",
                           {ext(0x4B), chr('a', 0x1E), chr('b', 0x30), ext(0x3B), chr('1', 0x02)}}),
    testing::CaseName{});

// Bytes whose last key is incomplete: complete keys come at once, the last one
// only when the wait has passed, and then as what has come.
INSTANTIATE_TEST_SUITE_P(SettledAfterTheWait, TerminalKeys,
                         ::testing::Values(Case{"lone_esc", "\x1b", {ESC}},
                                           Case{"two_escs", "\x1b\x1b", {ESC, ESC}},
                                           Case{"alt_left_bracket", "\x1b[", {ext(0x1A)}},
                                           Case{"alt_shift_o", "\x1bO", {ext(0x18)}},
                                           Case{"esc_esc_bracket", "\x1b\x1b[", {ESC, ext(0x1A)}},
                                           Case{"partial_csi", "\x1b[1;5", {UNKNOWN}},
                                           Case{"partial_ss3", "\x1bO2", {UNKNOWN}},
                                           Case{"partial_linux", "\x1b[[", {UNKNOWN}},
                                           Case{"partial_alt_sequence", "\x1b\x1b[1;", {ext(0x00)}},
                                           Case{"partial_utf8", "a\xe2\x96", {chr('a', 0x1E), UNKNOWN}}),
                         testing::CaseName{});

// The loop covers 0x20 to 0x7E. It stops before 0x7F, which is Backspace and would give code 0x08.
TEST(KeyDecoder, EveryPrintableCharacterIsItselfWithTheScanOfItsKey) {
    for (int c = 0x20; c < 0x7F; ++c) {
        const Keys keys = decode(std::string(1, static_cast<char>(c)));
        // This one is fatal because the lines after it read keys[0], which does not exist if
        // nothing was decoded.
        ASSERT_EQ(keys.size(), 1u) << c;
        EXPECT_EQ(keys[0].code, c);
        EXPECT_NE(keys[0].scan, 0) << c;
    }
}

// The start must be incomplete by itself, and start and rest together must make exactly one key
// with no bytes over, or the checks in the test below fail.
struct PartialCase {
    const char* name;
    std::string_view start;
    std::string_view rest;
    KeyStroke key;
};

void PrintTo(const PartialCase& row, std::ostream* out) { *out << row.name; }

class PartialKeys : public ::testing::TestWithParam<PartialCase> {};

TEST_P(PartialKeys, WaitForTheRestAndThenGiveOneKey) {
    KeyDecoder decoder;
    decoder.push(GetParam().start);
    EXPECT_TRUE(decoder.has_partial());
    // Without true, next() must leave the incomplete bytes where they are. Were they given up
    // here, the rest would be typed as characters.
    EXPECT_EQ(decoder.next(), std::nullopt);
    decoder.push(GetParam().rest);
    // The key has not been taken yet, and still this is false: has_partial() tells whether the
    // next key is incomplete, not whether bytes are left.
    EXPECT_FALSE(decoder.has_partial());
    EXPECT_EQ(decoder.next(), GetParam().key);
    // Passing true forces out anything left over, so this proves that the key used up every byte.
    EXPECT_EQ(decoder.next(true), std::nullopt);
}

// The splits fall at different depths: after ESC, after the introducer, within the parameters,
// within a number and within a UTF-8 character. In the vt220 row "2" and "4~" must join to 24,
// which is F12 (0x86), and not be read as 2, which is Insert. In alt_prefix two ESCs must wait, as
// "[C" makes them Alt+Right; settled alone they would be two Esc keys.
INSTANTIATE_TEST_SUITE_P(Splits, PartialKeys,
                         ::testing::Values(PartialCase{"esc", "\x1b", "[D", {0, 0x4B}},
                                           PartialCase{"csi", "\x1b[", "1;5D", {0, 0x73}},
                                           PartialCase{"csi_parameters", "\x1b[1;", "5D", {0, 0x73}},
                                           PartialCase{"ss3", "\x1bO", "P", {0, 0x3B}},
                                           PartialCase{"linux", "\x1b[[", "E", {0, 0x3F}},
                                           PartialCase{"vt220", "\x1b[2", "4~", {0, 0x86}},
                                           PartialCase{"alt_prefix", "\x1b\x1b", "[C", {0, 0x9D}},
                                           PartialCase{"utf8_two_bytes", "\xc3", "\xa9", {0x82, 0}},
                                           PartialCase{"utf8_three_bytes", "\xe2\x96", "\x91", {0xB0, 0}}),
                         testing::CaseName{});

TEST(KeyDecoder, CompleteKeysComeBeforeAnIncompleteOne) {
    KeyDecoder decoder;
    decoder.push("a\x1b");
    // The trailing ESC is incomplete, but 'a' stands before it and is ready. Only when 'a' has
    // been taken does the ESC come to the front and the answer change.
    EXPECT_FALSE(decoder.has_partial());
    EXPECT_EQ(decoder.next(), (KeyStroke{'a', 0x1E}));
    EXPECT_TRUE(decoder.has_partial());
    EXPECT_EQ(decoder.next(), std::nullopt);
    EXPECT_EQ(decoder.next(true), ESC);
    EXPECT_FALSE(decoder.has_partial());
}

// A sequence longer than any key's, still without its final byte (a pasted
// flood of parameter bytes), is one unknown key as soon as it is that long;
// the rest of it is dropped as it comes, up to its final byte, and is never
// typed.
TEST(KeyDecoder, AnOverlongSequenceIsOneKeyAtOnceAndItsRestIsDropped) {
    for (const std::string intro : {"\x1b[", "\x1bO", "\x1b\x1b["}) {
        KeyDecoder decoder;
        decoder.push(intro);
        // The introducer alone may still become a key, so nothing is given before the flood
        // starts.
        EXPECT_EQ(decoder.next(), std::nullopt);
        Keys keys;
        // This makes 400 pushes of 251 bytes, 100,400 in all, so the sequence goes far past the
        // limit and stays open over many reads.
        for (int chunk = 0; chunk < 400; ++chunk) {
            decoder.push(std::string(250, '1') + ";");
            while (const auto key = decoder.next()) keys.push_back(*key);
            // The unknown key has been given by now, yet the sequence is still open. While its
            // rest is being dropped, it counts as partial.
            EXPECT_TRUE(decoder.has_partial());
        }
        EXPECT_EQ(keys, Keys{UNKNOWN}) << "given before the final byte came";
        // 'A' is the final byte and is dropped with the rest, so it is neither typed nor read as
        // an Up arrow. Only 'x' after it gives a key.
        decoder.push("Ax");
        while (const auto key = decoder.next()) keys.push_back(*key);
        EXPECT_EQ(keys.back(), chr('x', 0x2D)) << "the final byte ends it";
        EXPECT_EQ(keys.size(), 2u);
    }
}

// An overlong sequence whose final byte has already come in the same read is
// the same one unknown key as when its bytes come one by one (ESC O s alone
// would be keypad 3).
TEST(KeyDecoder, AnOverlongSequenceGivesTheSameKeysHoweverItArrives) {
    for (const std::string intro : {"\x1bO", "\x1b["}) {
        // Here the final byte 's' is there before next() is first called, so the decoder must
        // apply the length limit even though it can see a finished sequence. The '7' shows that
        // dropping stops right after the 's'.
        const std::string bytes = intro + std::string(70, '0') + "s7";
        EXPECT_EQ(decode(bytes), (Keys{UNKNOWN, chr('7', 0x08)})) << intro;
        EXPECT_EQ(decode_bytewise(bytes), decode(bytes)) << intro;
    }
}

// The rest of an overlong sequence is dropped by the rules of its kind: a
// CSI's intermediate bytes (and rxvt's '$', which ends it) belong to it, while
// an SS3 takes parameter bytes only, so that any other byte starts a new key.
// With the Alt prefix's ESC in front, the kind is that of the sequence after it.
TEST(KeyDecoder, TheRestOfAnOverlongSequenceIsDroppedByTheRulesOfItsKind) {
    const std::string flood(70, '1');
    constexpr KeyStroke SPACE = chr(' ', 0x39);
    constexpr KeyStroke SEVEN = chr('7', 0x08);
    // In the first row ' ' and '!' are intermediate bytes and 'x' is the final one, so only '7' is
    // typed. After ESC O the space already ends the dropping and is typed itself, as a plain space
    // even when the Alt prefix stood in front.
    const struct {
        std::string intro;
        std::string rest;
        Keys keys;
    } cases[] = {
        {"\x1b[", " !x7", {UNKNOWN, SEVEN}},
        {"\x1b[", "$7", {UNKNOWN, SEVEN}},
        {"\x1b\x1b[", " x7", {UNKNOWN, SEVEN}},
        {"\x1bO", " 7", {UNKNOWN, SPACE, SEVEN}},
        {"\x1bO", "$7", {UNKNOWN, chr('$', 0x05), SEVEN}},
        {"\x1b\x1bO", " 7", {UNKNOWN, SPACE, SEVEN}},
    };
    for (const auto& c : cases) {
        const std::string bytes = c.intro + flood + c.rest;
        // Both calls are held against the table, so one wrong result shared by the two can't pass.
        // substr(1) leaves the first ESC out of the failure message.
        EXPECT_EQ(decode(bytes), c.keys) << c.intro.substr(1) << " then " << c.rest;
        EXPECT_EQ(decode_bytewise(bytes), c.keys)
            << c.intro.substr(1) << " then " << c.rest << ", byte by byte";
    }
}

// The rest of an overlong sequence that never ends is dropped until the wait
// passes; what is typed after that is keys again.
TEST(KeyDecoder, TheWaitEndsAnOverlongSequence) {
    KeyDecoder decoder;
    decoder.push("\x1b[" + std::string(100, '2'));
    // The key comes from next() without the wait, because 100 parameter bytes are past the limit.
    EXPECT_EQ(decoder.next(), UNKNOWN);
    decoder.push("22");
    EXPECT_EQ(decoder.next(), std::nullopt);
    // The wait gives no second UNKNOWN, as this sequence was already reported when it grew too
    // long. A short partial one, such as "\x1b[1;5", gets its UNKNOWN only at this point.
    EXPECT_EQ(decoder.next(true), std::nullopt);
    EXPECT_FALSE(decoder.has_partial());
    // '5' would be a parameter byte if the sequence were still open. That it is typed shows that
    // the wait has ended the dropping.
    decoder.push("5");
    EXPECT_EQ(decoder.next(), chr('5', 0x06));
}

TEST(KeyDecoder, TheEraseCharacterIsBackspace) {
    // The erase option adds a byte that means Backspace and takes none away: 0x7F and 0x08 still
    // give it, whichever byte is set.
    const KeyDecoderOptions erase_ctrl_h{.erase = 0x08};
    EXPECT_EQ(decode("\b\x7f", erase_ctrl_h), (Keys{chr('\b', 0x0E), chr('\b', 0x0E)}));
    const KeyDecoderOptions erase_ctrl_u{.erase = 0x15};
    EXPECT_EQ(decode("\x15\x7f\b", erase_ctrl_u), (Keys{chr('\b', 0x0E), chr('\b', 0x0E), chr('\b', 0x0E)}));
    // Without the option the same byte is Ctrl+U, the control code with the scan of U.
    EXPECT_EQ(decode("\x15"), Keys{chr('\x15', 0x16)});
    EXPECT_EQ(decode("\x1b\x15", erase_ctrl_u), Keys{ext(0x0E)});  // Alt+Backspace
}

// Input that is not a terminal: no Alt prefix, and LF or CR LF is one Enter.
class PlainInput : public ::testing::TestWithParam<Case> {};

constexpr KeyDecoderOptions PLAIN{.plain_input = true};

TEST_P(PlainInput, GivesThePcKeys) { EXPECT_EQ(decode(GetParam().bytes, PLAIN), GetParam().keys); }

// For cr_lf the CR and its LF come in separate pushes here and must still make one Enter, so the
// decoder has to carry the CR over from one push to the next.
TEST_P(PlainInput, GivesTheSameKeysWhenTheBytesComeOneByOne) {
    EXPECT_EQ(decode_bytewise(GetParam().bytes, PLAIN), GetParam().keys);
}

// An LF joins only the CR right before it: "\r\r\n" is one Enter for the first CR and one for the
// CR LF, while "\n\r" is two. Without the Alt prefix "\033a" is Esc and then 'a', and an
// unfinished "\x1b[" is UNKNOWN, where a terminal gives Alt+[. Complete sequences are decoded as
// for a terminal.
INSTANTIATE_TEST_SUITE_P(
    Lines, PlainInput,
    ::testing::Values(Case{"line_feed", "12\n", {chr('1', 0x02), chr('2', 0x03), ENTER}},
                      Case{"cr_lf", "1\r\n2", {chr('1', 0x02), ENTER, chr('2', 0x03)}},
                      Case{"cr_alone", "1\r2", {chr('1', 0x02), ENTER, chr('2', 0x03)}},
                      Case{"cr_cr_lf", "\r\r\n", {ENTER, ENTER}}, Case{"empty_lines", "\n\n", {ENTER, ENTER}},
                      Case{"lf_cr", "\n\r", {ENTER, ENTER}},
                      Case{"esc_then_letter", "\033a", {ESC, chr('a', 0x1E)}},
                      Case{"esc_esc", "\x1b\x1b", {ESC, ESC}}, Case{"esc_at_end", "\x1b", {ESC}},
                      Case{"esc_then_sequence", "\x1b\x1b[A", {ESC, ext(0x48)}},
                      Case{"sequences", "\x1b[D\x1bOP\x1b[1;5D", {ext(0x4B), ext(0x3B), ext(0x73)}},
                      Case{"sequence_cut_by_end", "\x1b[", {UNKNOWN}},
                      Case{"utf8", "\xc3\xa9", {chr('\x82', 0)}}),
    testing::CaseName{});

// A terminal that sends a line feed for keypad Enter (alacritty): there LF is
// Enter, also after the Alt prefix; CR stays Enter, and a CR LF is two.
class LineFeedEnter : public ::testing::TestWithParam<Case> {};

constexpr KeyDecoderOptions LINE_FEED_ENTER{.line_feed_is_enter = true};

TEST_P(LineFeedEnter, GivesThePcKeys) {
    EXPECT_EQ(decode(GetParam().bytes, LINE_FEED_ENTER), GetParam().keys);
}

// By default LF is Ctrl+Enter, with code 0x0A; here it has code 0x0D, and after ESC it gives the
// same key as "\x1b\r" does. The last row shows that the option leaves other control bytes alone:
// 0x0B is still Ctrl+K.
INSTANTIATE_TEST_SUITE_P(
    Alacritty, LineFeedEnter,
    ::testing::Values(Case{"line_feed", "12\n", {chr('1', 0x02), chr('2', 0x03), ENTER}},
                      Case{"keypad_enter_in_application_mode", "\x1bOM", {ENTER}},
                      Case{"cr_lf", "\r\n", {ENTER, ENTER}}, Case{"alt_line_feed", "\x1b\n", {ext(0x1C)}},
                      Case{"other_controls", "\t\x0b", {chr('\t', 0x0F), chr('\x0b', 0x25)}}),
    testing::CaseName{});

struct TermName {
    const char* term;
    bool line_feed_enter;
};

// "alacritty-direct" must match too, so comparing with the bare name alone would not be enough.
// The result is what a caller can pass on as line_feed_is_enter.
TEST(KeyDecoder, OnlyAlacrittySendsALineFeedForKeypadEnter) {
    for (const TermName row :
         {TermName{"alacritty", true}, TermName{"alacritty-direct", true}, TermName{"xterm-256color", false},
          TermName{"xterm-kitty", false}, TermName{"linux", false}, TermName{"tmux-256color", false},
          TermName{"", false}})
        EXPECT_EQ(line_feed_is_keypad_enter(row.term), row.line_feed_enter) << row.term;
}

}  // namespace
}  // namespace velorim::testing
