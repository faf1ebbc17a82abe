// SPDX-License-Identifier: MIT
#include "web/page_keys.hpp"

#include <emscripten.h>

#include <cstdint>
#include <string_view>

#include "keys/keyboard_event.hpp"

// An event's flags, as page.js gives them.
namespace {

constexpr int SHIFT_FLAG = 1;
constexpr int CTRL_FLAG = 2;
constexpr int ALT_FLAG = 4;
constexpr int ALT_GRAPH_FLAG = 8;
constexpr int META_FLAG = 16;
constexpr int COMPOSING_FLAG = 32;
constexpr int AFTER_BROWSER_KEY_FLAG = 64;

// An answer to page.js: a key as code and scan in the low bits, then the
// fate; a queue item: a key, or a tap.
constexpr int HAS_KEY = 1 << 16;
constexpr int TAP = 1 << 17;
constexpr int FATE_SHIFT = 24;

constexpr int FIELD_SIZE = 64;
char fields[2][FIELD_SIZE] = {};

int packed(velorim::KeyStroke key) { return HAS_KEY | key.code | (key.scan << 8); }

}  // namespace

// clang-format off
EM_JS(void, page_connect, (char* code, char* key, int size), {
    Module.velorimPage.connect({
        key: function (c, k, flags) {
            stringToUTF8(c, code, size);
            stringToUTF8(k, key, size);
            return _velorim_key_event(code, key, flags);
        },
        input: function (type, flags) {
            stringToUTF8(type, code, size);
            return _velorim_input_event(code, flags);
        },
        character: function (point) { return _velorim_character(point); },
    });
});

EM_JS(int, page_take, (), {
    return Module.velorimPage.takeEvent();
});
// clang-format on

extern "C" {

// A keydown: its fate (KeyFate), and the program's key when it has one.
EMSCRIPTEN_KEEPALIVE int velorim_key_event(const char* code, const char* key, int flags) {
    const velorim::KeyEventAnswer answer = velorim::evaluate_key_event(velorim::BrowserKey{
        code, key, (flags & SHIFT_FLAG) != 0, (flags & CTRL_FLAG) != 0, (flags & ALT_FLAG) != 0,
        (flags & ALT_GRAPH_FLAG) != 0, (flags & META_FLAG) != 0, (flags & COMPOSING_FLAG) != 0});
    const int fate = static_cast<int>(answer.fate) << FATE_SHIFT;
    return answer.key ? fate | packed(*answer.key) : fate;
}

// A beforeinput: what it becomes (InputFate).
EMSCRIPTEN_KEEPALIVE int velorim_input_event(const char* type, int flags) {
    return static_cast<int>(velorim::evaluate_input_event(type, (flags & COMPOSING_FLAG) != 0,
                                                          (flags & AFTER_BROWSER_KEY_FLAG) != 0));
}

// A character typed without a key of its own: its key, or 0.
EMSCRIPTEN_KEEPALIVE int velorim_character(int point) {
    const auto key = velorim::key_stroke_from_character(static_cast<char32_t>(point));
    return key ? packed(*key) : 0;
}

}  // extern "C"

namespace velorim {

void connect_page_keys() { page_connect(fields[0], fields[1], FIELD_SIZE); }

std::optional<PageItem> take_page_item() {
    const int item = page_take();
    if (item < 0) return std::nullopt;
    if ((item & TAP) != 0) return PageItem{true, {}};
    return PageItem{false, KeyStroke{static_cast<std::uint8_t>(item & 0xFF),
                                     static_cast<std::uint8_t>((item >> 8) & 0xFF)}};
}

}  // namespace velorim
