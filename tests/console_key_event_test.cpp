// SPDX-License-Identifier: MIT
// The Windows console's key events as PC key strokes: one table of events as
// Windows reports them (virtual key, scan, character, modifier state) and the
// KeyStroke the PC/AT keyboard BIOS (INT 16h) gives for the same press.
#include "keys/console_key_event.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "support/case_name.hpp"
#include "support/key_stroke_print.hpp"

namespace velorim::testing {
namespace {

// Checks how one Windows key event becomes a BIOS key stroke, by a table and one parameterized
// test. The press and release helpers build a row's event and ext and chr its expected stroke; the
// test passes the event to key_stroke_from_console_event and compares the results. Rows are
// independent, so a modifier counts only if the event's own state carries it. The table leaves the
// repeat count at 1, and a separate test covers key_presses, which reads it.
constexpr std::uint32_t SHIFT = STATE_SHIFT;
constexpr std::uint32_t CTRL = STATE_LEFT_CTRL;
// Used by one row, right_ctrl_c, which expects the same stroke as the left key: code 03h, scan
// 2Eh.
constexpr std::uint32_t RCTRL = STATE_RIGHT_CTRL;
constexpr std::uint32_t ALT = STATE_LEFT_ALT;
// Windows reports AltGr as right Alt together with left Ctrl, so both bits are needed here. With
// the pair, a typed character keeps its code: '@' on scan 0Bh gives 40h, 0Bh. With right Alt alone
// the key counts as Alt, and 'x' gives code 0 with scan 2Dh.
constexpr std::uint32_t ALT_GR = STATE_RIGHT_ALT | STATE_LEFT_CTRL;
// Tells apart keys that share a scan. Alt+Enter on scan 1Ch gives 1Ch without this bit and A6h
// with it, the keypad's Enter. For the left arrow the bit makes no difference: 4Bh either way.
constexpr std::uint32_t ENH = STATE_ENHANCED;
constexpr std::uint32_t NUM = STATE_NUM_LOCK;

// One table row: an event and the stroke it must give.
struct Case {
    const char* name;
    ConsoleKeyEvent event;
    // No value means that the event gives no stroke at all. That differs from ext(0x00), a real
    // stroke with both bytes zero, which the Ctrl+Break rows expect.
    std::optional<KeyStroke> key;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type. Without it a failing row would be shown as a dump of its bytes instead of its name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// A key going down once. A ch of 0 means that Windows gave no character, as for F1 or Ctrl+2. The
// parameter holds one UTF-16 unit, so a character beyond U+FFFF takes two events: in the table the
// high half D83Dh gives nothing and the low half DE00h gives a stroke with code 0 and scan 0.
constexpr ConsoleKeyEvent press(std::uint16_t vk, std::uint16_t scan, char16_t ch, std::uint32_t state = 0) {
    return ConsoleKeyEvent{true, 1, vk, scan, ch, state};
}
// A key going up. In the table a release gives a stroke only when it is Alt's (virtual key 12h)
// and carries a character: U+00E9 gives code 82h with scan 0. The release of 'A' gives nothing
// although it carries 'a', and so does Alt's release with character 0.
constexpr ConsoleKeyEvent release(std::uint16_t vk, std::uint16_t scan, char16_t ch,
                                  std::uint32_t state = 0) {
    return ConsoleKeyEvent{false, 1, vk, scan, ch, state};
}
// A stroke without a character: code 0, with the scan telling which key it was. This scan is the
// one the BIOS gives, often not the event's own: F11 arrives with 57h and is expected as 85h, and
// F1 with 3Bh becomes 54h under Shift, 5Eh under Ctrl and 68h under Alt.
constexpr KeyStroke ext(std::uint8_t scan) { return {0, scan}; }
// A stroke with a character. The code is in code page 437, not Unicode, so a row for U+00E9 must
// say 82h. The scan may differ from the event's too: a pasted 'z' comes with scan 0 and is
// expected with 2Ch, the scan of its key, while a pasted U+00E9 keeps 0.
constexpr KeyStroke chr(std::uint8_t code, std::uint8_t scan) { return {code, scan}; }

// clang-format off
const Case CASES[] = {
    // Characters: the code page 437 code with the key's scan.
    {"letter",               press('A', 0x1E, u'a'),               chr('a', 0x1E)},
    {"shift_letter",         press('A', 0x1E, u'A', SHIFT),        chr('A', 0x1E)},
    {"caps_lock_letter",     press('A', 0x1E, u'A', STATE_CAPS_LOCK), chr('A', 0x1E)},
    {"digit",                press('1', 0x02, u'1'),               chr('1', 0x02)},
    {"e_acute_azerty",       press('2', 0x03, u'\u00E9'),          chr(0x82, 0x03)},
    {"e_circumflex_dead",    press('E', 0x12, u'\u00EA'),          chr(0x88, 0x12)},
    {"euro_not_in_437",      press('E', 0x12, u'\u20AC', ALT_GR),  ext(0x12)},
    {"alt_gr_at_azerty",     press('0', 0x0B, u'@', ALT_GR),       chr('@', 0x0B)},
    {"alt_gr_brace",         press('4', 0x05, u'{', ALT_GR),       chr('{', 0x05)},
    {"space",                press(0x20, 0x39, u' '),              chr(' ', 0x39)},
    {"ctrl_space",           press(0x20, 0x39, 0, CTRL),           chr(' ', 0x39)},
    {"alt_space",            press(0x20, 0x39, u' ', ALT),         chr(' ', 0x39)},
    {"pasted_no_scan",       press(0xE7, 0x00, u'z'),              chr('z', 0x2C)},
    {"pasted_beyond_ascii",  press(0xE7, 0x00, u'\u00E9'),         chr(0x82, 0x00)},
    {"astral_high_half",     press(0xE7, 0x00, u'\xD83D'),         std::nullopt},
    {"astral_low_half",      press(0xE7, 0x00, u'\xDE00'),         ext(0x00)},
    // Control codes.
    {"ctrl_c",               press('C', 0x2E, u'\x03', CTRL),      chr(0x03, 0x2E)},
    {"right_ctrl_c",         press('C', 0x2E, u'\x03', RCTRL | ENH), chr(0x03, 0x2E)},
    {"ctrl_z",               press('Z', 0x2C, u'\x1A', CTRL),      chr(0x1A, 0x2C)},
    {"ctrl_2",               press('2', 0x03, 0, CTRL),            ext(0x03)},
    {"ctrl_open_bracket",    press(0xDB, 0x1A, u'\x1B', CTRL),     chr(0x1B, 0x1A)},
    {"esc",                  press(0x1B, 0x01, u'\x1B'),           chr(0x1B, 0x01)},
    {"esc_without_character", press(0x1B, 0x01, 0),                chr(0x1B, 0x01)},
    {"alt_esc_no_character", press(0x1B, 0x01, 0, ALT),            ext(0x01)},
    {"backspace",            press(0x08, 0x0E, u'\b'),             chr(0x08, 0x0E)},
    {"ctrl_backspace",       press(0x08, 0x0E, u'\x7F', CTRL),     chr(0x7F, 0x0E)},
    {"enter",                press(0x0D, 0x1C, u'\r'),             chr(0x0D, 0x1C)},
    {"ctrl_enter",           press(0x0D, 0x1C, u'\n', CTRL),       chr(0x0A, 0x1C)},
    {"keypad_enter",         press(0x0D, 0x1C, u'\r', ENH),        chr(0x0D, 0x1C)},
    {"tab",                  press(0x09, 0x0F, u'\t'),             chr(0x09, 0x0F)},
    {"shift_tab",            press(0x09, 0x0F, u'\t', SHIFT),      ext(0x0F)},
    {"ctrl_tab",             press(0x09, 0x0F, 0, CTRL),           ext(0x94)},
    // Ctrl+Break: the virtual key of its own, or Ctrl with Scroll Lock's scan.
    {"ctrl_break",           press(0x03, 0x46, 0, CTRL | ENH),     ext(0x00)},
    {"ctrl_scroll_lock",     press(0x91, 0x46, 0, CTRL),           ext(0x00)},
    // Keys without a character: code 0 and the extended scan.
    {"f1",                   press(0x70, 0x3B, 0),                 ext(0x3B)},
    {"f10",                  press(0x79, 0x44, 0),                 ext(0x44)},
    {"f11",                  press(0x7A, 0x57, 0),                 ext(0x85)},
    {"f12",                  press(0x7B, 0x58, 0),                 ext(0x86)},
    {"shift_f1",             press(0x70, 0x3B, 0, SHIFT),          ext(0x54)},
    {"ctrl_f1",              press(0x70, 0x3B, 0, CTRL),           ext(0x5E)},
    {"alt_f1",               press(0x70, 0x3B, 0, ALT),            ext(0x68)},
    {"shift_f12",            press(0x7B, 0x58, 0, SHIFT),          ext(0x88)},
    {"alt_f11",              press(0x7A, 0x57, 0, ALT),            ext(0x8B)},
    {"left",                 press(0x25, 0x4B, 0, ENH),            ext(0x4B)},
    {"left_unenhanced",      press(0x25, 0x4B, 0),                 ext(0x4B)},
    {"ctrl_left",            press(0x25, 0x4B, 0, CTRL | ENH),     ext(0x73)},
    {"ctrl_right",           press(0x27, 0x4D, 0, CTRL | ENH),     ext(0x74)},
    {"ctrl_up",              press(0x26, 0x48, 0, CTRL | ENH),     ext(0x8D)},
    {"alt_left_grey",        press(0x25, 0x4B, 0, ALT | ENH),      ext(0x9B)},
    {"shift_left",           press(0x25, 0x4B, 0, SHIFT | ENH),    ext(0x4B)},
    {"home",                 press(0x24, 0x47, 0, ENH),            ext(0x47)},
    {"ctrl_home",            press(0x24, 0x47, 0, CTRL | ENH),     ext(0x77)},
    {"end",                  press(0x23, 0x4F, 0, ENH),            ext(0x4F)},
    {"page_up",              press(0x21, 0x49, 0, ENH),            ext(0x49)},
    {"ctrl_page_down",       press(0x22, 0x51, 0, CTRL | ENH),     ext(0x76)},
    {"insert",               press(0x2D, 0x52, 0, ENH),            ext(0x52)},
    {"delete",               press(0x2E, 0x53, 0, ENH),            ext(0x53)},
    {"ctrl_delete",          press(0x2E, 0x53, 0, CTRL | ENH),     ext(0x93)},
    // The keypad: digits with Num Lock, cursor keys without it.
    {"keypad_7_num_lock",    press(0x67, 0x47, u'7', NUM),         chr('7', 0x47)},
    {"keypad_home",          press(0x24, 0x47, 0),                 ext(0x47)},
    {"keypad_point",         press(0x6E, 0x53, u'.', NUM),         chr('.', 0x53)},
    {"keypad_minus",         press(0x6D, 0x4A, u'-'),              chr('-', 0x4A)},
    {"keypad_slash",         press(0x6F, 0x35, u'/', ENH),         chr('/', 0x35)},
    {"keypad_5_alone",       press(0x0C, 0x4C, 0),                 std::nullopt},
    {"ctrl_keypad_5",        press(0x0C, 0x4C, 0, CTRL),           ext(0x8F)},
    {"ctrl_keypad_star",     press(0x6A, 0x37, u'*', CTRL),        ext(0x96)},
    {"ctrl_keypad_minus",    press(0x6D, 0x4A, u'-', CTRL),        ext(0x8E)},
    {"ctrl_keypad_plus",     press(0x6B, 0x4E, u'+', CTRL),        ext(0x90)},
    {"ctrl_keypad_slash",    press(0x6F, 0x35, u'/', CTRL | ENH),  ext(0x95)},
    {"alt_keypad_slash",     press(0x6F, 0x35, u'/', ALT | ENH),   ext(0xA4)},
    {"alt_keypad_enter",     press(0x0D, 0x1C, u'\r', ALT | ENH),  ext(0xA6)},
    {"alt_keypad_minus",     press(0x6D, 0x4A, u'-', ALT),         ext(0x4A)},
    {"print_screen",         press(0x2C, 0x37, 0, ENH),            std::nullopt},
    // Alt with a key: code 0, the key's scan; the digit row 78h to 83h.
    {"alt_letter",           press('X', 0x2D, u'x', ALT),          ext(0x2D)},
    {"alt_letter_no_char",   press('X', 0x2D, 0, ALT),             ext(0x2D)},
    {"right_alt_letter",     press('X', 0x2D, u'x', STATE_RIGHT_ALT | ENH), ext(0x2D)},
    {"alt_1",                press('1', 0x02, u'1', ALT),          ext(0x78)},
    {"alt_0",                press('0', 0x0B, u'0', ALT),          ext(0x81)},
    {"alt_equals",           press(0xBB, 0x0D, u'=', ALT),         ext(0x83)},
    {"alt_backspace",        press(0x08, 0x0E, u'\b', ALT),        ext(0x0E)},
    {"alt_enter",            press(0x0D, 0x1C, u'\r', ALT),        ext(0x1C)},
    {"alt_esc",              press(0x1B, 0x01, u'\x1B', ALT),      ext(0x01)},
    {"alt_tab",              press(0x09, 0x0F, u'\t', ALT),        ext(0xA5)},
    // Alt with keypad digits composes a code, given with Alt's release.
    {"alt_keypad_digit",     press(0x63, 0x51, 0, ALT | NUM),      std::nullopt},
    {"alt_keypad_unlocked",  press(0x22, 0x51, 0, ALT),            std::nullopt},
    {"alt_release_composed", release(0x12, 0x38, u'\u00E9'),       chr(0x82, 0x00)},
    // Not keys.
    {"release",              release('A', 0x1E, u'a'),             std::nullopt},
    {"alt_release_alone",    release(0x12, 0x38, 0),               std::nullopt},
    {"shift_alone",          press(0x10, 0x2A, 0, SHIFT),          std::nullopt},
    {"ctrl_alone",           press(0x11, 0x1D, 0, CTRL),           std::nullopt},
    {"alt_alone",            press(0x12, 0x38, 0, ALT),            std::nullopt},
    {"caps_lock",            press(0x14, 0x3A, 0),                 std::nullopt},
    {"num_lock",             press(0x90, 0x45, 0, ENH),            std::nullopt},
    {"scroll_lock",          press(0x91, 0x46, 0),                 std::nullopt},
    {"pause",                press(0x13, 0x45, 0),                 std::nullopt},
    {"windows_key",          press(0x5B, 0x5B, 0, ENH),            std::nullopt},
    {"dead_circumflex",      press(0xDD, 0x1A, 0),                 std::nullopt},
    {"volume_key",           press(0xAF, 0x30, 0, ENH),            std::nullopt},
};
// clang-format on

class KeyEvents : public ::testing::TestWithParam<Case> {};

TEST_P(KeyEvents, GiveTheBiosKeyStroke) {
    const Case& c = GetParam();
    // Both sides are optionals, and an empty one equals only another empty one. A stroke that is
    // missing and a stroke that should not be there therefore both fail.
    EXPECT_EQ(key_stroke_from_console_event(c.event), c.key);
}

// Each element of the array becomes a test of its own, so a new row needs no other change here.
INSTANTIATE_TEST_SUITE_P(Table, KeyEvents, ::testing::ValuesIn(CASES), testing::CaseName{});

// The repeat count lies outside the stroke, so the caller needs key_presses to learn how many
// times to deliver it. A count of 0 still means one press, so the key is not lost.
TEST(KeyPresses, TheRepeatCountGivesThatManyKeysAndNoneCountsAsOne) {
    ConsoleKeyEvent event = press('A', 0x1E, u'a');
    // The first element names std::pair so that the list's type can be deduced; the bare braces
    // after it follow that type. The value 300 is there because it does not fit in a byte: a count
    // narrowed to 8 bits would come out as 44.
    for (const auto& [repeat, presses] : {std::pair{0, 1}, {1, 1}, {3, 3}, {300, 300}}) {
        // The pairs hold int and the event's count is 16 bits wide, hence the cast; 300 fits.
        event.repeat = static_cast<std::uint16_t>(repeat);
        EXPECT_EQ(key_presses(event), presses) << "repeat " << repeat;
    }
}

}  // namespace
}  // namespace velorim::testing
