// SPDX-License-Identifier: MIT
// A key of a browser's KeyboardEvent as the PC keyboard BIOS would give it.
//
// The physical key (the event's `code`, "KeyQ", "Digit2", "F5") gives the
// scan code of the key at that place on the PC keyboard, whatever the layout:
// on AZERTY the key marked A is at the place of the US Q and gives 10h, as
// the PC's keyboard driver for that layout gives it. The character (the
// event's `key`, "a", "é", "Enter") gives the code page 437 code, so é typed
// on its own key is 82h. Shift, Ctrl and Alt change the pair as the BIOS
// changes it; Alt counts over Ctrl, and Ctrl over Shift. AltGr gives the
// character it shows and is neither Ctrl nor Alt. Backspace, Enter, Escape
// and Tab are known by the key's name first, so a remapped one still edits.
#pragma once

#include <optional>
#include <string_view>

#include "keys/key_stroke.hpp"

namespace velorim {

struct BrowserKey {
    std::string_view code;  // the physical key; empty from an on-screen keyboard
    std::string_view key;   // the character in UTF-8, or the name of the key
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool alt_graph = false;
};

// None for a key that the BIOS gives nothing for: a modifier or a lock key
// alone, a dead key, a character outside code page 437, a key unknown here.
std::optional<KeyStroke> key_stroke_from_browser_event(const BrowserKey& event);

// A character typed without a key of its own (an on-screen keyboard, an input
// method, a paste): its code and the scan of the US key that gives it, or 0.
std::optional<KeyStroke> key_stroke_from_character(char32_t character);

}  // namespace velorim
