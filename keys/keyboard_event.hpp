// SPDX-License-Identifier: MIT
// A browser's key and input events: which of them the page keeps for the
// program and which it leaves to the browser, and a key as the PC keyboard
// BIOS would give it. The page's script passes each event's fields here and
// does what the answer says; it decides nothing of its own.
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
//
// The browser keeps what the PC keyboard has no code for and what its user
// cannot do without: every Meta chord (Cmd, the system's key), the zoom's
// Ctrl with = (or +) and 0, and F5, F6, F11 and F12 (reload, the address
// bar, full screen, the developer tools), with any modifier. Ctrl+V, Cmd+V
// and Shift+Insert are the browser's paste, whose text is then typed. A dead
// key, an input method's composition and a phone's keyboard give their
// characters through the input events.
#pragma once

#include <cstdint>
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
    bool meta = false;
    bool composing = false;  // an input method's composition, or a phone's keyboard (key code 229)
};

// Whose a key event is.
enum class KeyFate : std::uint8_t {
    program,  // its default action cancelled; its key, if the BIOS gives one, to the program
    browser,  // left to the browser; an input event that follows it types nothing
    paste,    // left to the browser, whose paste event brings the text
    text,     // left to the browser; its characters come through the input events
};

struct KeyEventAnswer {
    KeyFate fate = KeyFate::program;
    // The program's key: none for a key the BIOS gives nothing for (a
    // modifier or a lock key alone, a character outside code page 437, a key
    // unknown here), and for every key that is not the program's.
    std::optional<KeyStroke> key;
};

KeyEventAnswer evaluate_key_event(const BrowserKey& event);

// What a `beforeinput` event of the page's keyboard input becomes.
enum class InputFate : std::uint8_t {
    composing,    // left to the browser: an input method composes; its text comes when it ends
    nothing,      // cancelled; types nothing
    text,         // cancelled; its data is typed
    enter,        // cancelled; Enter
    backspace,    // cancelled; Backspace
    replace,      // cancelled; the replaced text typed as Backspaces, then the new characters
    delete_word,  // cancelled; the word before the caret typed away as Backspaces
};

// after_browser_key: the key event just before it was left to the browser
// (WebKit types a Meta chord's letter through an input event).
InputFate evaluate_input_event(std::string_view input_type, bool composing, bool after_browser_key);

// A character typed without a key of its own (an on-screen keyboard, an input
// method, a paste): its code and the scan of the US key that gives it, or 0.
std::optional<KeyStroke> key_stroke_from_character(char32_t character);

}  // namespace velorim
