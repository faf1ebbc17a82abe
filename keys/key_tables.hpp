// SPDX-License-Identifier: MIT
// The key tables of the decoder: what each byte and each escape sequence of a
// terminal stands for on the PC keyboard.
//
// Scan codes are those of the IBM PC/AT keyboard BIOS (INT 16h), where a key
// without a character gives code 0 and its extended scan code; a key's scan
// changes with Shift, Ctrl and Alt. The US layout gives the scan of each
// character. Sequences come in three families:
//   ESC [ n ~            VT220 editing and function keys, xterm adds ";m";
//   ESC [ n $ ^ @        the same keys from rxvt with Shift, Ctrl, Ctrl+Shift;
//   ESC [ x, ESC O x     cursor keys and F1-F4 (xterm adds "1;m"), rxvt's
//                        ESC [ a-d (Shift) and ESC O a-d (Ctrl), the keypad;
//   ESC [ [ A-E          F1-F5 of the Linux console.
// xterm's modifier parameter m is 1 plus the bits Shift 1, Alt 2, Ctrl 4,
// Meta 8. The BIOS knows one modifier per key: Alt over Ctrl over Shift.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "keys/key_stroke.hpp"

namespace velorim::keys {

inline constexpr std::uint8_t ESC = 0x1B;
inline constexpr KeyStroke ESC_KEY{0x1B, 0x01};
inline constexpr KeyStroke BACKSPACE_KEY{0x08, 0x0E};
inline constexpr KeyStroke ENTER_KEY{0x0D, 0x1C};
inline constexpr KeyStroke UNKNOWN_KEY{0, 0};

inline constexpr std::uint8_t SHIFT = 1;
inline constexpr std::uint8_t ALT = 2;
inline constexpr std::uint8_t CTRL = 4;
inline constexpr std::uint8_t META = 8;  // taken as Alt

// The keys that give no character, and their scan codes alone and with each
// modifier.
// clang-format off
enum class Named : std::uint8_t {
    home, up, page_up, left, right, end, down, page_down, insert, del,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, back_tab,
};
// clang-format on

struct NamedScans {
    std::uint8_t plain, shift, ctrl, alt;
};

inline constexpr std::array<NamedScans, 23> NAMED_SCANS{{
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x49, 0x49, 0x84, 0x99},  // Page Up
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x51, 0x51, 0x76, 0xA1},  // Page Down
    {0x52, 0x52, 0x92, 0xA2},  // Insert
    {0x53, 0x53, 0x93, 0xA3},  // Delete
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},  // F2
    {0x3D, 0x56, 0x60, 0x6A},  // F3
    {0x3E, 0x57, 0x61, 0x6B},  // F4
    {0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x40, 0x59, 0x63, 0x6D},  // F6
    {0x41, 0x5A, 0x64, 0x6E},  // F7
    {0x42, 0x5B, 0x65, 0x6F},  // F8
    {0x43, 0x5C, 0x66, 0x70},  // F9
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
    {0x0F, 0x0F, 0x94, 0xA5},  // Shift+Tab (Ctrl+Tab, Alt+Tab)
}};

constexpr std::uint8_t named_scan(Named key, std::uint8_t mods) {
    const NamedScans& scans = NAMED_SCANS[static_cast<std::size_t>(key)];
    if ((mods & (ALT | META)) != 0) return scans.alt;
    if ((mods & CTRL) != 0) return scans.ctrl;
    if ((mods & SHIFT) != 0) return scans.shift;
    return scans.plain;
}

// The Left arrow alone, which the line editor takes as Backspace.
inline constexpr KeyStroke LEFT_KEY{0, named_scan(Named::left, 0)};

// ESC [ n ~ (and rxvt's $ ^ @ finals). rxvt and the Linux console send
// Shift+F3 to Shift+F10 as F13 to F20 (25~ to 34~); Shift+F1 and Shift+F2
// come as F11 and F12 there and cannot be told from them.
struct TildeRow {
    std::uint8_t number;
    Named key;
    std::uint8_t implied = 0;
};

inline constexpr TildeRow TILDE_KEYS[] = {
    {1, Named::home},       {2, Named::insert},     {3, Named::del},        {4, Named::end},
    {5, Named::page_up},    {6, Named::page_down},  {7, Named::home},       {8, Named::end},  // rxvt
    {11, Named::f1},        {12, Named::f2},        {13, Named::f3},        {14, Named::f4},
    {15, Named::f5},        {17, Named::f6},        {18, Named::f7},        {19, Named::f8},
    {20, Named::f9},        {21, Named::f10},       {23, Named::f11},       {24, Named::f12},
    {25, Named::f3, SHIFT}, {26, Named::f4, SHIFT}, {28, Named::f5, SHIFT}, {29, Named::f6, SHIFT},
    {31, Named::f7, SHIFT}, {32, Named::f8, SHIFT}, {33, Named::f9, SHIFT}, {34, Named::f10, SHIFT},
};

// The modifier that rxvt puts into the final byte of a ~ key.
constexpr std::uint8_t tilde_final_mods(char final_byte) {
    switch (final_byte) {
        case '$':
            return SHIFT;
        case '^':
            return CTRL;
        case '@':
            return CTRL | SHIFT;
        default:
            return 0;
    }
}

enum class Intro : std::uint8_t { csi, ss3, linux_console };

// A sequence named by its final byte alone.
struct LetterRow {
    Intro intro;
    char final_byte;
    Named key;
    std::uint8_t implied = 0;
};

inline constexpr LetterRow LETTER_KEYS[] = {
    {Intro::csi, 'A', Named::up},           {Intro::csi, 'B', Named::down},
    {Intro::csi, 'C', Named::right},        {Intro::csi, 'D', Named::left},
    {Intro::csi, 'F', Named::end},          {Intro::csi, 'H', Named::home},
    {Intro::csi, 'P', Named::f1},           {Intro::csi, 'Q', Named::f2},
    {Intro::csi, 'R', Named::f3},           {Intro::csi, 'S', Named::f4},
    {Intro::csi, 'Z', Named::back_tab},     {Intro::csi, 'a', Named::up, SHIFT},
    {Intro::csi, 'b', Named::down, SHIFT},  {Intro::csi, 'c', Named::right, SHIFT},
    {Intro::csi, 'd', Named::left, SHIFT},  {Intro::ss3, 'A', Named::up},
    {Intro::ss3, 'B', Named::down},         {Intro::ss3, 'C', Named::right},
    {Intro::ss3, 'D', Named::left},         {Intro::ss3, 'F', Named::end},
    {Intro::ss3, 'H', Named::home},         {Intro::ss3, 'P', Named::f1},
    {Intro::ss3, 'Q', Named::f2},           {Intro::ss3, 'R', Named::f3},
    {Intro::ss3, 'S', Named::f4},           {Intro::ss3, 'a', Named::up, CTRL},
    {Intro::ss3, 'b', Named::down, CTRL},   {Intro::ss3, 'c', Named::right, CTRL},
    {Intro::ss3, 'd', Named::left, CTRL},   {Intro::linux_console, 'A', Named::f1},
    {Intro::linux_console, 'B', Named::f2}, {Intro::linux_console, 'C', Named::f3},
    {Intro::linux_console, 'D', Named::f4}, {Intro::linux_console, 'E', Named::f5},
};

// The keypad in application mode (ESC O x): its characters, with the scan of
// the keypad key (Num Lock on).
struct KeypadRow {
    char final_byte;
    KeyStroke key;
};

// Keypad Enter gives what Enter gives.
inline constexpr KeyStroke KEYPAD_ENTER_KEY = ENTER_KEY;

inline constexpr KeypadRow KEYPAD_KEYS[] = {
    {'M', KEYPAD_ENTER_KEY}, {'j', {'*', 0x37}}, {'k', {'+', 0x4E}}, {'l', {'+', 0x4E}}, {'m', {'-', 0x4A}},
    {'n', {'.', 0x53}},      {'o', {'/', 0x35}}, {'p', {'0', 0x52}}, {'q', {'1', 0x4F}}, {'r', {'2', 0x50}},
    {'s', {'3', 0x51}},      {'t', {'4', 0x4B}}, {'u', {'5', 0x4C}}, {'v', {'6', 0x4D}}, {'w', {'7', 0x47}},
    {'x', {'8', 0x48}},      {'y', {'9', 0x49}},
};

// The terminals (TERM, or the start of it) that send a line feed for keypad
// Enter in both keypad modes: alacritty (0.11). There Ctrl+J sends the same
// byte; the line feed is taken for keypad Enter, not for Ctrl+Enter (which it
// is elsewhere), so that Enter on the keypad ends an entry rather than put a
// character in it, and Ctrl+J ends it too.
inline constexpr std::string_view LINE_FEED_ENTER_TERMS[] = {"alacritty"};

// The US layout: the characters of each key, unshifted and shifted.
struct LayoutKey {
    std::string_view characters;
    std::uint8_t scan;
};

inline constexpr LayoutKey US_LAYOUT[] = {
    {"`~", 0x29},  {"1!", 0x02},  {"2@", 0x03}, {"3#", 0x04}, {"4$", 0x05}, {"5%", 0x06}, {"6^", 0x07},
    {"7&", 0x08},  {"8*", 0x09},  {"9(", 0x0A}, {"0)", 0x0B}, {"-_", 0x0C}, {"=+", 0x0D}, {"qQ", 0x10},
    {"wW", 0x11},  {"eE", 0x12},  {"rR", 0x13}, {"tT", 0x14}, {"yY", 0x15}, {"uU", 0x16}, {"iI", 0x17},
    {"oO", 0x18},  {"pP", 0x19},  {"[{", 0x1A}, {"]}", 0x1B}, {"aA", 0x1E}, {"sS", 0x1F}, {"dD", 0x20},
    {"fF", 0x21},  {"gG", 0x22},  {"hH", 0x23}, {"jJ", 0x24}, {"kK", 0x25}, {"lL", 0x26}, {";:", 0x27},
    {"'\"", 0x28}, {"\\|", 0x2B}, {"zZ", 0x2C}, {"xX", 0x2D}, {"cC", 0x2E}, {"vV", 0x2F}, {"bB", 0x30},
    {"nN", 0x31},  {"mM", 0x32},  {",<", 0x33}, {".>", 0x34}, {"/?", 0x35}, {" ", 0x39},
};

// The 128 ASCII bytes as keys. Control codes are Ctrl with the key of their
// letter, except those that have keys of their own: Backspace (8, and 127,
// which most terminals send for it), Tab (9), Ctrl+Enter (10), Enter (13) and
// Esc (27). Ctrl+2 gives code 0, and 28 to 31 are Ctrl with \ ] 6 -.
constexpr std::array<KeyStroke, 128> make_ascii_keys() {
    std::array<KeyStroke, 128> table{};
    for (const LayoutKey& key : US_LAYOUT) {
        for (const char c : key.characters) {
            table[static_cast<unsigned char>(c)] = {static_cast<std::uint8_t>(c), key.scan};
        }
    }
    for (std::size_t c = 1; c <= 26; ++c) {
        table[c] = {static_cast<std::uint8_t>(c), table['a' + c - 1].scan};
    }
    table[0x00] = {0x00, 0x03};
    table[0x08] = BACKSPACE_KEY;
    table[0x09] = {0x09, 0x0F};
    table[0x0A] = {0x0A, 0x1C};
    table[0x0D] = ENTER_KEY;
    table[0x1B] = ESC_KEY;
    table[0x1C] = {0x1C, 0x2B};
    table[0x1D] = {0x1D, 0x1B};
    table[0x1E] = {0x1E, 0x07};
    table[0x1F] = {0x1F, 0x0C};
    table[0x7F] = BACKSPACE_KEY;
    return table;
}

inline constexpr std::array<KeyStroke, 128> ASCII_KEYS = make_ascii_keys();

// Alt with a character key: code 0 and the key's scan; the digit row has
// scans of its own (Alt+1 78h to Alt+= 83h), Alt+Tab is A5h, and Alt+Space
// still gives the space.
constexpr KeyStroke with_alt(KeyStroke key) {
    if (key.scan >= 0x02 && key.scan <= 0x0D) {
        return {0, static_cast<std::uint8_t>(key.scan - 0x02 + 0x78)};
    }
    if (key.scan == 0x0F) return {0, 0xA5};
    if (key.scan == 0x39) return key;
    return {0, key.scan};
}

}  // namespace velorim::keys
