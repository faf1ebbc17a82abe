// SPDX-License-Identifier: MIT
#include "keys/console_key_event.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "keys/key_tables.hpp"
#include "screen/cp437.hpp"

namespace velorim {
namespace {

using keys::Named;

constexpr std::uint8_t SCAN_ESC = 0x01;
constexpr std::uint8_t SCAN_TAB = 0x0F;
constexpr std::uint8_t SCAN_ENTER = 0x1C;
constexpr std::uint8_t SCAN_SPACE = 0x39;
constexpr std::uint8_t SCAN_SCROLL_LOCK = 0x46;   // Break with Ctrl
constexpr std::uint8_t SCAN_KEYPAD_SLASH = 0x35;  // enhanced; unenhanced it is the / key
constexpr std::uint8_t SCAN_KEYPAD_STAR = 0x37;   // enhanced it is Print Screen
constexpr std::uint8_t SCAN_KEYPAD_MINUS = 0x4A;
constexpr std::uint8_t SCAN_KEYPAD_FIVE = 0x4C;
constexpr std::uint8_t SCAN_KEYPAD_PLUS = 0x4E;

// Shift, Ctrl, Alt, the Windows keys and the locks: state, not keys. Pause
// alone halts the PC and gives nothing either.
constexpr std::array<std::uint16_t, 15> STATE_KEYS{0x10, 0x11, 0x12, 0x13, 0x14, 0x5B, 0x5C, 0x90,
                                                   0x91, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};

struct NamedScan {
    std::uint8_t scan;
    Named key;
};

// The keys without a character, by their scan.
constexpr NamedScan NAMED_BY_SCAN[] = {
    {0x47, Named::home},   {0x48, Named::up},  {0x49, Named::page_up}, {0x4B, Named::left},
    {0x4D, Named::right},  {0x4F, Named::end}, {0x50, Named::down},    {0x51, Named::page_down},
    {0x52, Named::insert}, {0x53, Named::del}, {0x3B, Named::f1},      {0x3C, Named::f2},
    {0x3D, Named::f3},     {0x3E, Named::f4},  {0x3F, Named::f5},      {0x40, Named::f6},
    {0x41, Named::f7},     {0x42, Named::f8},  {0x43, Named::f9},      {0x44, Named::f10},
    {0x57, Named::f11},    {0x58, Named::f12},
};

const NamedScan* named_key(std::uint8_t scan) {
    const auto found = std::find_if(std::begin(NAMED_BY_SCAN), std::end(NAMED_BY_SCAN),
                                    [scan](const NamedScan& row) { return row.scan == scan; });
    return found == std::end(NAMED_BY_SCAN) ? nullptr : found;
}

// The keypad's digit keys (and its point), which compose a code while Alt
// is held.
constexpr bool keypad_digit(std::uint8_t scan) {
    return scan >= 0x47 && scan <= 0x53 && scan != SCAN_KEYPAD_MINUS && scan != SCAN_KEYPAD_PLUS;
}

// The typewriter keys, the ones that give a character of the layout.
constexpr bool character_key(std::uint8_t scan) {
    return (scan >= 0x02 && scan <= 0x0D) || (scan >= 0x10 && scan <= 0x1B) ||
           (scan >= 0x1E && scan <= 0x29) || (scan >= 0x2B && scan <= 0x35) || scan == SCAN_SPACE ||
           scan == 0x56;
}

// Ctrl and Alt with the keypad keys that are not digits: extended scans of
// their own (the enhanced keyboard's keypad / and Enter among them).
std::optional<KeyStroke> keypad_with_modifier(std::uint8_t scan, bool enhanced, std::uint8_t mods) {
    struct Row {
        std::uint8_t scan;
        bool enhanced;
        std::uint8_t ctrl, alt;
    };
    constexpr Row ROWS[] = {
        {SCAN_KEYPAD_STAR, false, 0x96, 0x37}, {SCAN_KEYPAD_MINUS, false, 0x8E, 0x4A},
        {SCAN_KEYPAD_FIVE, false, 0x8F, 0},    {SCAN_KEYPAD_PLUS, false, 0x90, 0x4E},
        {SCAN_KEYPAD_SLASH, true, 0x95, 0xA4}, {SCAN_ENTER, true, 0, 0xA6},
    };
    for (const Row& row : ROWS) {
        if (row.scan != scan || row.enhanced != enhanced) continue;
        const std::uint8_t extended = (mods & keys::ALT) != 0    ? row.alt
                                      : (mods & keys::CTRL) != 0 ? row.ctrl
                                                                 : 0;
        if (extended != 0) return KeyStroke{0, extended};
    }
    return std::nullopt;
}

constexpr bool high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

std::uint8_t code_page_code(char16_t character) { return cp437_from_unicode(character).value_or(0); }

// The scan of an event that has none (text pasted or sent by a program):
// the key of the US layout that gives the character.
std::uint8_t scan_of(const ConsoleKeyEvent& event) {
    if (event.scan != 0 || event.character >= 0x80) return static_cast<std::uint8_t>(event.scan);
    return keys::ASCII_KEYS[event.character].scan;
}

// The modifiers a key carries. AltGr (right Alt, which Windows reports with
// left Ctrl) types the layout's third characters; they are characters like
// any other, without Alt or Ctrl.
std::uint8_t modifiers_of(const ConsoleKeyEvent& event) {
    const bool ctrl = (event.state & (STATE_LEFT_CTRL | STATE_RIGHT_CTRL)) != 0;
    const bool alt = (event.state & (STATE_LEFT_ALT | STATE_RIGHT_ALT)) != 0;
    const bool alt_gr = alt && ctrl && event.character != 0;
    std::uint8_t mods = 0;
    if (alt && !alt_gr) mods |= keys::ALT;
    if (ctrl && !alt_gr) mods |= keys::CTRL;
    if ((event.state & STATE_SHIFT) != 0) mods |= keys::SHIFT;
    return mods;
}

// A key whose event brings no character.
std::optional<KeyStroke> key_without_character(std::uint8_t scan, std::uint8_t mods) {
    // Esc has its code whatever the layout says (Wine's console sends the
    // terminal's lone ESC without one).
    if (scan == SCAN_ESC) return (mods & keys::ALT) != 0 ? KeyStroke{0, SCAN_ESC} : keys::ESC_KEY;
    // A typewriter key without a character: with Ctrl or Alt an extended key
    // (Ctrl+2 gives code 0), alone a dead key of the layout.
    if (!character_key(scan) || mods == 0 || mods == keys::SHIFT) return std::nullopt;
    const KeyStroke key{0, scan};
    return (mods & keys::ALT) != 0 ? keys::with_alt(key) : key;
}

}  // namespace

std::optional<KeyStroke> key_stroke_from_console_event(const ConsoleKeyEvent& event) {
    // Alt with keypad digits: the character comes with Alt's release, with no
    // scan of its own.
    if (!event.key_down) {
        if (event.virtual_key == VIRTUAL_ALT && event.character != 0)
            return KeyStroke{code_page_code(event.character), 0};
        return std::nullopt;
    }
    const bool ctrl = (event.state & (STATE_LEFT_CTRL | STATE_RIGHT_CTRL)) != 0;
    const bool enhanced = (event.state & STATE_ENHANCED) != 0;
    const std::uint8_t scan = scan_of(event);
    if (event.virtual_key == VIRTUAL_CANCEL || (ctrl && scan == SCAN_SCROLL_LOCK)) return KeyStroke{0, 0};
    if (std::find(STATE_KEYS.begin(), STATE_KEYS.end(), event.virtual_key) != STATE_KEYS.end())
        return std::nullopt;
    if (high_surrogate(event.character)) return std::nullopt;  // the low half gives the key

    const std::uint8_t mods = modifiers_of(event);
    const bool keypad = !enhanced && keypad_digit(scan);
    if (keypad && (mods & keys::ALT) != 0) return std::nullopt;  // composing a code
    if (const NamedScan* named = named_key(scan); named != nullptr && event.character == 0)
        return KeyStroke{0, keys::named_scan(named->key, mods)};
    if ((mods & (keys::ALT | keys::CTRL)) != 0) {
        if (const auto key = keypad_with_modifier(scan, enhanced, mods)) return key;
    }
    if (scan == SCAN_SPACE) return KeyStroke{' ', SCAN_SPACE};
    if (scan == SCAN_TAB) {
        if (mods == 0) return KeyStroke{'\t', SCAN_TAB};
        return KeyStroke{0, keys::named_scan(Named::back_tab, mods)};
    }
    if (event.character == 0) return key_without_character(scan, mods);
    const KeyStroke key{code_page_code(event.character), scan};
    return (mods & keys::ALT) != 0 ? keys::with_alt(key) : key;
}

int key_presses(const ConsoleKeyEvent& event) { return std::max<int>(1, event.repeat); }

}  // namespace velorim
