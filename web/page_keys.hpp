// SPDX-License-Identifier: MIT
// The page's key policy, reached from page.js: each keydown and beforeinput
// event's fields go to keys/keyboard_event through the functions this file
// exports from the WebAssembly, and the answer says whether the page cancels
// the browser's action and what the program gets. The page queues the keys
// themselves, as code and scan, for WebSession to take.
#pragma once

#include <optional>

#include "keys/key_stroke.hpp"

namespace velorim {

// Hands page.js the functions that answer for its events; again at every
// start, harmlessly.
void connect_page_keys();

// An item of the page's queue: a key, or a tap on the screen.
struct PageItem {
    bool tap = false;
    KeyStroke key{};
};

// The front item of the page's queue, taken; none when the queue is empty or
// the page's slice of time is over.
std::optional<PageItem> take_page_item();

}  // namespace velorim
