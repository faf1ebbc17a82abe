// SPDX-License-Identifier: MIT
// KeyboardEvent to KeyStroke: the physical keys of the PC keyboard by their
// browser names, the keys without a character by their names, and the
// characters through code page 437.
#include "keys/keyboard_event.hpp"

#include <array>
#include <cstdint>

#include "keys/key_tables.hpp"
#include "screen/cp437.hpp"
#include "screen/utf8.hpp"

namespace velorim {
namespace {

using keys::Named;

struct PhysicalKey {
    std::string_view code;
    std::uint8_t scan;
};

// The places of the 102-key keyboard that give characters, with their scan
// codes. Keypad Enter and keypad / come as 1Ch and 35h, as the BIOS's
// original key service gives them.
constexpr PhysicalKey PHYSICAL_KEYS[] = {
    {"Escape", 0x01},         {"Digit1", 0x02},        {"Digit2", 0x03},        {"Digit3", 0x04},
    {"Digit4", 0x05},         {"Digit5", 0x06},        {"Digit6", 0x07},        {"Digit7", 0x08},
    {"Digit8", 0x09},         {"Digit9", 0x0A},        {"Digit0", 0x0B},        {"Minus", 0x0C},
    {"Equal", 0x0D},          {"Backspace", 0x0E},     {"Tab", 0x0F},           {"KeyQ", 0x10},
    {"KeyW", 0x11},           {"KeyE", 0x12},          {"KeyR", 0x13},          {"KeyT", 0x14},
    {"KeyY", 0x15},           {"KeyU", 0x16},          {"KeyI", 0x17},          {"KeyO", 0x18},
    {"KeyP", 0x19},           {"BracketLeft", 0x1A},   {"BracketRight", 0x1B},  {"Enter", 0x1C},
    {"KeyA", 0x1E},           {"KeyS", 0x1F},          {"KeyD", 0x20},          {"KeyF", 0x21},
    {"KeyG", 0x22},           {"KeyH", 0x23},          {"KeyJ", 0x24},          {"KeyK", 0x25},
    {"KeyL", 0x26},           {"Semicolon", 0x27},     {"Quote", 0x28},         {"Backquote", 0x29},
    {"Backslash", 0x2B},      {"KeyZ", 0x2C},          {"KeyX", 0x2D},          {"KeyC", 0x2E},
    {"KeyV", 0x2F},           {"KeyB", 0x30},          {"KeyN", 0x31},          {"KeyM", 0x32},
    {"Comma", 0x33},          {"Period", 0x34},        {"Slash", 0x35},         {"NumpadMultiply", 0x37},
    {"Space", 0x39},          {"Numpad7", 0x47},       {"Numpad8", 0x48},       {"Numpad9", 0x49},
    {"NumpadSubtract", 0x4A}, {"Numpad4", 0x4B},       {"Numpad5", 0x4C},       {"Numpad6", 0x4D},
    {"NumpadAdd", 0x4E},      {"Numpad1", 0x4F},       {"Numpad2", 0x50},       {"Numpad3", 0x51},
    {"Numpad0", 0x52},        {"NumpadDecimal", 0x53}, {"IntlBackslash", 0x56}, {"NumpadEnter", 0x1C},
    {"NumpadDivide", 0x35},
};

struct NamedKey {
    std::string_view key;
    Named named;
};

// The keys without a character, by the name the browser gives them; the
// keypad with Num Lock off gives the same names.
constexpr NamedKey NAMED_KEYS[] = {
    {"Home", Named::home},
    {"ArrowUp", Named::up},
    {"PageUp", Named::page_up},
    {"ArrowLeft", Named::left},
    {"ArrowRight", Named::right},
    {"End", Named::end},
    {"ArrowDown", Named::down},
    {"PageDown", Named::page_down},
    {"Insert", Named::insert},
    {"Delete", Named::del},
    {"F1", Named::f1},
    {"F2", Named::f2},
    {"F3", Named::f3},
    {"F4", Named::f4},
    {"F5", Named::f5},
    {"F6", Named::f6},
    {"F7", Named::f7},
    {"F8", Named::f8},
    {"F9", Named::f9},
    {"F10", Named::f10},
    {"F11", Named::f11},
    {"F12", Named::f12},
};

std::uint8_t physical_scan(std::string_view code) {
    for (const PhysicalKey& key : PHYSICAL_KEYS)
        if (key.code == code) return key.scan;
    return 0;
}

bool is_keypad_digit(std::string_view code) {
    return code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9';
}

// The one character of a key's text, or none when it is a name or empty.
std::optional<char32_t> single_character(std::string_view text) {
    const Utf8Character decoded = decode_utf8(text);
    if (decoded.length == 0 || decoded.length != text.size()) return std::nullopt;
    return decoded.character;
}

std::uint8_t modifiers(const BrowserKey& event) {
    if (event.alt_graph) return 0;
    return static_cast<std::uint8_t>((event.shift ? keys::SHIFT : 0) | (event.ctrl ? keys::CTRL : 0) |
                                     (event.alt ? keys::ALT : 0));
}

// The four editing keys by meaning: the key's name says which it is, so a
// layout that puts Backspace on Caps Lock (Colemak) or Enter on J still
// edits; the physical key names it only when the key is no character. The
// scan comes from the physical key where that is a character key of the PC
// keyboard, else it is the editing key's own.
std::string_view editing_name(const BrowserKey& event) {
    for (const std::string_view name : {"Backspace", "Enter", "Escape", "Tab"})
        if (event.key == name) return name;
    if (single_character(event.key)) return {};
    if (event.code == "NumpadEnter") return "Enter";
    return event.code.empty() ? event.key : event.code;
}

std::uint8_t scan_or(std::string_view code, std::uint8_t own) {
    const std::uint8_t scan = physical_scan(code);
    return scan != 0 ? scan : own;
}

std::optional<KeyStroke> editing_key(const BrowserKey& event, std::uint8_t mods) {
    const bool alt = (mods & keys::ALT) != 0;
    const bool ctrl = (mods & keys::CTRL) != 0;
    const std::string_view name = editing_name(event);
    if (name == "Backspace") {
        const std::uint8_t scan = scan_or(event.code, keys::BACKSPACE_KEY.scan);
        if (alt) return KeyStroke{0, scan};
        return KeyStroke{ctrl ? std::uint8_t{0x7F} : keys::BACKSPACE_KEY.code, scan};
    }
    if (name == "Enter") {
        const std::uint8_t scan = scan_or(event.code, keys::ENTER_KEY.scan);
        if (alt) return KeyStroke{0, scan};
        return KeyStroke{ctrl ? std::uint8_t{0x0A} : keys::ENTER_KEY.code, scan};
    }
    if (name == "Escape") {
        const std::uint8_t scan = scan_or(event.code, keys::ESC_KEY.scan);
        return KeyStroke{alt ? std::uint8_t{0} : keys::ESC_KEY.code, scan};
    }
    if (name == "Tab") {
        if (mods == 0) return KeyStroke{0x09, scan_or(event.code, 0x0F)};
        return KeyStroke{0, keys::named_scan(Named::back_tab, mods)};
    }
    // Ctrl+Break: the BIOS queues code 0 with scan 0.
    if ((event.code == "Pause" && ctrl) || event.key == "Cancel") return KeyStroke{0, 0};
    for (const NamedKey& key : NAMED_KEYS)
        if (key.key == event.key) return KeyStroke{0, keys::named_scan(key.named, mods)};
    return std::nullopt;
}

// Ctrl with a character key: the letters give 01h to 1Ah, a few punctuation
// keys the other control codes, the rest nothing.
std::optional<KeyStroke> with_ctrl(char32_t c, std::string_view code, std::uint8_t scan) {
    if (code == "Digit2") return KeyStroke{0x00, 0x03};
    if (code == "Digit6") return KeyStroke{0x1E, 0x07};
    if (code == "Minus") return KeyStroke{0x1F, 0x0C};
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if (c >= 'a' && c <= 'z') return KeyStroke{static_cast<std::uint8_t>(c - 'a' + 1), scan};
    switch (c) {
        case '[':
            return KeyStroke{0x1B, scan};
        case ']':
            return KeyStroke{0x1D, scan};
        case '\\':
            return KeyStroke{0x1C, scan};
        case ' ':
            return KeyStroke{0x20, scan};
        default:
            return std::nullopt;
    }
}

// The key as the BIOS gives it, whoever it is for.
std::optional<KeyStroke> bios_key(const BrowserKey& event) {
    const std::uint8_t mods = modifiers(event);
    if (const auto key = editing_key(event, mods)) return key;
    const auto character = single_character(event.key);
    if (!character || *character < 0x20 || *character == 0x7F) return std::nullopt;

    std::uint8_t scan = physical_scan(event.code);
    if (scan == 0) {
        if (const auto typed = key_stroke_from_character(*character)) scan = typed->scan;
    }
    if ((mods & keys::ALT) != 0) {
        // Alt with a keypad digit builds a code on the PC; that is not done here.
        if (scan == 0 || is_keypad_digit(event.code)) return std::nullopt;
        return keys::with_alt(KeyStroke{static_cast<std::uint8_t>(*character < 0x80 ? *character : 0), scan});
    }
    if ((mods & keys::CTRL) != 0) return with_ctrl(*character, event.code, scan);
    const auto code = cp437_from_unicode(*character);
    if (!code) return std::nullopt;
    return KeyStroke{*code, scan};
}

bool is_paste(const BrowserKey& event) {
    const bool v = event.key == "v" || event.key == "V";
    return ((event.ctrl || event.meta) && !event.alt && v) || (event.shift && event.key == "Insert");
}

bool browser_keeps(const BrowserKey& event) {
    if (event.meta) return true;
    for (const std::string_view name : {"F5", "F6", "F11", "F12"})
        if (event.key == name) return true;
    if (!event.ctrl || event.alt) return false;
    return event.code == "Equal" || event.code == "Digit0" || event.key == "=" || event.key == "+" ||
           event.key == "0";
}

}  // namespace

KeyEventAnswer evaluate_key_event(const BrowserKey& event) {
    if (event.composing || event.key == "Dead" || event.key == "Process") return {KeyFate::text, {}};
    if (is_paste(event)) return {KeyFate::paste, {}};
    if (browser_keeps(event)) return {KeyFate::browser, {}};
    const auto key = bios_key(event);
    // A phone's keyboard names its keys "Unidentified"; WebKit names Shift+Tab
    // so, with the Tab key's place, which gives the key.
    if (!key && event.key == "Unidentified") return {KeyFate::text, {}};
    return {KeyFate::program, key};
}

InputFate evaluate_input_event(std::string_view input_type, bool composing, bool after_browser_key) {
    if (composing || input_type == "insertCompositionText") return InputFate::composing;
    if (after_browser_key) return InputFate::nothing;
    if (input_type == "insertText") return InputFate::text;
    if (input_type == "insertLineBreak" || input_type == "insertParagraph") return InputFate::enter;
    if (input_type == "deleteContentBackward") return InputFate::backspace;
    if (input_type == "insertReplacementText") return InputFate::replace;
    if (input_type == "deleteWordBackward") return InputFate::delete_word;
    return InputFate::nothing;
}

std::optional<KeyStroke> key_stroke_from_character(char32_t character) {
    if (character == '\r' || character == '\n') return keys::ENTER_KEY;
    if (character < 0x80) {
        const KeyStroke key = keys::ASCII_KEYS[character];
        if (character < 0x20 && character != '\t') return std::nullopt;
        return key;
    }
    const auto code = cp437_from_unicode(character);
    if (!code) return std::nullopt;
    return KeyStroke{*code, 0};
}

}  // namespace velorim
