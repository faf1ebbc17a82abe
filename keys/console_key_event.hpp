// SPDX-License-Identifier: MIT
// The Windows console's key events as PC key presses. Pure: it knows the
// fields of a KEY_EVENT_RECORD, not the system that fills them in.
//
// A key event carries the key's set-1 scan code (the one the PC keyboard
// sends, and so the BIOS scan), the virtual key, the UTF-16 character the
// layout gives (0 for none) and the state of the modifier keys. The BIOS
// (INT 16h, function 00h) gives one KeyStroke for a press: the code page 437
// character with the key's scan, or code 0 and an extended scan for a key
// without a character, Alt with a key, and Ctrl with the cursor keys. The
// enhanced keys (the grey cursor block, keypad Enter and /) give the scans of
// their keypad twins, as the BIOS of the 83-key keyboard did.
//
// Not keys: a release (except Alt's, which carries a character typed as Alt
// with keypad digits), Shift, Ctrl, Alt, the Windows keys and the lock keys
// alone, a dead key of the layout (its character comes with the next key),
// the keypad digits while Alt is held (they compose a character), and keys the
// PC keyboard did not have.
#pragma once

#include <cstdint>
#include <optional>

#include "keys/key_stroke.hpp"

namespace velorim {

// dwControlKeyState, bit by bit.
inline constexpr std::uint32_t STATE_RIGHT_ALT = 0x0001;
inline constexpr std::uint32_t STATE_LEFT_ALT = 0x0002;
inline constexpr std::uint32_t STATE_RIGHT_CTRL = 0x0004;
inline constexpr std::uint32_t STATE_LEFT_CTRL = 0x0008;
inline constexpr std::uint32_t STATE_SHIFT = 0x0010;
inline constexpr std::uint32_t STATE_NUM_LOCK = 0x0020;
inline constexpr std::uint32_t STATE_SCROLL_LOCK = 0x0040;
inline constexpr std::uint32_t STATE_CAPS_LOCK = 0x0080;
inline constexpr std::uint32_t STATE_ENHANCED = 0x0100;

// The virtual keys that the table looks at.
inline constexpr std::uint16_t VIRTUAL_CANCEL = 0x03;  // Ctrl+Break
inline constexpr std::uint16_t VIRTUAL_ALT = 0x12;     // VK_MENU

// The fields of one KEY_EVENT_RECORD.
struct ConsoleKeyEvent {
    bool key_down = true;
    std::uint16_t repeat = 1;
    std::uint16_t virtual_key = 0;
    std::uint16_t scan = 0;
    char16_t character = 0;
    std::uint32_t state = 0;
};

// The key the event gives, if it gives one.
std::optional<KeyStroke> key_stroke_from_console_event(const ConsoleKeyEvent& event);

// How many times that key was pressed: the repeat count, at least once.
int key_presses(const ConsoleKeyEvent& event);

}  // namespace velorim
