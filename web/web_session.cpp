// SPDX-License-Identifier: MIT
#include "web/web_session.hpp"

#include <emscripten.h>

#include <string>
#include <string_view>

#include "keys/keyboard_event.hpp"
#include "screen/cp437.hpp"

// The page's side (page.js) holds the queue of key events and the rows of
// #screen. An event is handed over as its code and key in UTF-8 and a word of
// flags: 1 Shift, 2 Ctrl, 4 Alt, 8 AltGr, 16 a tap on the screen.

// clang-format off
EM_JS(void, page_set_glyphs, (const char* glyphs), {
    Module.velorimPage.setGlyphs(UTF8ToString(glyphs));
});

EM_JS(void, page_draw, (const unsigned char* codes, int count, int row, int column, int visible), {
    Module.velorimPage.draw(HEAPU8.subarray(codes, codes + count), row, column, visible !== 0);
});

EM_JS(int, page_take_event, (char* code, int code_size, char* key, int key_size), {
    var event = Module.velorimPage.takeEvent();
    if (!event) return 0;
    stringToUTF8(event.code, code, code_size);
    stringToUTF8(event.key, key, key_size);
    return event.flags | 256;
});

// Suspends the program (Asyncify) until an event is queued.
EM_ASYNC_JS(void, page_wait_event, (), {
    await Module.velorimPage.eventQueued();
});

EM_JS(void, page_show_key, (int code, int scan), {
    Module.velorimPage.showKey(code, scan);
});

EM_JS(void, page_announce, (const char* lines), {
    Module.velorimPage.announce(UTF8ToString(lines));
});

EM_JS(void, page_end_run, (), {
    Module.velorimPage.endRun();
});

EM_JS(void, page_show_end, (int status, int keys_left), {
    Module.velorimPage.showEnd(status, keys_left);
});

EM_JS(void, page_log_error, (const char* line), {
    console.error(UTF8ToString(line));
});

EM_JS(void, page_show_start, (), {
    Module.velorimPage.showStart();
});
// clang-format on

namespace velorim {
namespace {

constexpr int FIELD_SIZE = 64;
constexpr int EVENT_TAKEN = 1 << 8;
constexpr int SHIFT_FLAG = 1;
constexpr int CTRL_FLAG = 2;
constexpr int ALT_FLAG = 4;
constexpr int ALT_GRAPH_FLAG = 8;
constexpr int TAP_FLAG = 16;

struct PageEvent {
    char code[FIELD_SIZE] = {};
    char key[FIELD_SIZE] = {};
    int flags = 0;

    bool tap() const { return (flags & TAP_FLAG) != 0; }
    std::optional<KeyStroke> key_stroke() const {
        return key_stroke_from_browser_event(BrowserKey{code, key, (flags & SHIFT_FLAG) != 0,
                                                        (flags & CTRL_FLAG) != 0, (flags & ALT_FLAG) != 0,
                                                        (flags & ALT_GRAPH_FLAG) != 0});
    }
};

std::optional<PageEvent> queued_event() {
    PageEvent event;
    event.flags = page_take_event(event.code, FIELD_SIZE, event.key, FIELD_SIZE);
    if ((event.flags & EVENT_TAKEN) == 0) return std::nullopt;
    return event;
}

PageEvent wait_event() {
    for (;;) {
        if (auto event = queued_event()) return *event;
        page_wait_event();
    }
}

}  // namespace

WebSession::WebSession() {
    std::string glyphs;
    for (int code = 0; code < 256; ++code) glyphs += glyph_utf8(static_cast<std::uint8_t>(code));
    page_set_glyphs(glyphs.c_str());
    page_show_start();
}

std::optional<KeyStroke> WebSession::take_key() {
    output_.announce();
    while (const std::optional<PageEvent> event = queued_event()) {
        if (event->tap()) continue;  // a tap only brings up the on-screen keyboard
        if (const auto key = event->key_stroke()) {
            page_show_key(key->code, key->scan);
            return key;
        }
    }
    return std::nullopt;
}

unsigned WebSession::wait_and_read() {
    page_wait_event();
    return 0;
}

void PageOutput::present(const TextScreen& screen) {
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column)
            codes_[static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + column - 1)] =
                screen.cell(row, column).code;
    page_draw(codes_.data(), static_cast<int>(codes_.size()), screen.cursor_row(), screen.cursor_column(),
              screen.cursor_visible() ? 1 : 0);
}

void PageOutput::follow(const TextScreen& screen) {
    transcript_.follow(screen);
    screen_ = &screen;
}

void PageOutput::finish(const TextScreen& last, bool /*drawn*/) {
    follow(last);
    present(last);
    announce();
}

void WebSession::say_error(std::string_view line) {
    const std::string text(line.substr(0, line.find('\n')));
    page_log_error(text.c_str());
}

void WebSession::wait_for_new_start(int status) {
    // Keys typed before the end belong to the run that ended.
    int keys_left = 0;
    page_end_run();
    while (const auto event = queued_event())
        if (event->key_stroke()) ++keys_left;
    page_show_end(status, keys_left);
    for (;;) {
        const PageEvent event = wait_event();
        if (event.tap()) return;
        if (const auto key = event.key_stroke()) {
            page_show_key(key->code, key->scan);
            return;
        }
    }
}

void PageOutput::announce() {
    if (screen_ == nullptr) return;
    const std::string& lines = transcript_.take(*screen_);
    if (!lines.empty()) page_announce(lines.c_str());
}

}  // namespace velorim
