// SPDX-License-Identifier: MIT
#include "web/web_session.hpp"

#include <emscripten.h>

#include <string>
#include <string_view>

#include "screen/cp437.hpp"
#include "web/page_keys.hpp"

// The page's side (page.js) holds the queue of keys and the rows of #screen.

// clang-format off
EM_JS(void, page_set_glyphs, (const char* glyphs), {
    Module.velorimPage.setGlyphs(UTF8ToString(glyphs));
});

EM_JS(void, page_draw, (const unsigned char* codes, int count, int rows, int row, int column, int visible), {
    Module.velorimPage.draw(HEAPU8.subarray(codes, codes + count), rows, row, column, visible !== 0);
});

// Suspends the program (Asyncify) until an event is queued.
EM_ASYNC_JS(void, page_wait_event, (), {
    await Module.velorimPage.eventQueued();
});

EM_JS(void, page_announce, (const char* lines), {
    Module.velorimPage.announce(UTF8ToString(lines));
});

EM_JS(void, page_end_run, (), {
    Module.velorimPage.endRun();
});

EM_JS(void, page_show_end, (int status), {
    Module.velorimPage.showEnd(status);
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

constexpr std::uint32_t ALL_ROWS = (1u << SCREEN_ROWS) - 1;
constexpr std::uint32_t WINDOW_ROWS_MASK = (1u << WINDOW_ROWS) - 1;

// A rule: one punctuation character repeated, which a screen reader would
// read out one by one.
bool is_rule(std::string_view line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return false;
    const char mark = line[start];
    if (!(mark == '*' || mark == '=' || mark == '-' || mark == '_' || mark == '#' || mark == '+' ||
          mark == '~'))
        return false;
    const std::size_t end = line.find_last_not_of(' ');
    return end - start >= 3 &&
           line.substr(start, end - start + 1).find_first_not_of(mark) == std::string_view::npos;
}

// The lines heard, rules left out.
std::string without_rules(std::string_view lines) {
    std::string kept;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        if (!is_rule(line)) {
            kept += line;
            kept += '\n';
        }
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
    return kept;
}

}  // namespace

WebSession::WebSession() {
    std::string glyphs;
    for (int code = 0; code < 256; ++code) glyphs += glyph_utf8(static_cast<std::uint8_t>(code));
    page_set_glyphs(glyphs.c_str());
    connect_page_keys();
    page_show_start();
}

std::optional<KeyStroke> WebSession::take_key() {
    // The program asks for a key here: what it wrote since it last asked is
    // heard, up to the entry that the key may echo on.
    if (screen_ != nullptr) unsaid_ += transcript_.take(*screen_);
    while (const std::optional<PageItem> item = take_page_item())
        if (!item->tap) return item->key;  // a tap only brings up the on-screen keyboard
    return std::nullopt;
}

unsigned WebSession::wait_and_read() {
    page_wait_event();
    return 0;
}

std::uint32_t WebSession::changed_rows(const TextScreen& screen) {
    const std::uint64_t count = screen.change_count();
    std::uint32_t rows = drawn_ ? 0 : ALL_ROWS;
    for (std::uint64_t n = changes_drawn_; n < count && rows != ALL_ROWS; ++n) {
        const ScreenChange* change = screen.change(n);
        if (change == nullptr || change->kind == ScreenChange::Kind::clear) {
            rows = ALL_ROWS;  // fell behind the log, or cleared
        } else if (change->kind == ScreenChange::Kind::scroll) {
            rows |= WINDOW_ROWS_MASK;
        } else {
            rows |= 1u << (change->row - 1);
        }
    }
    changes_drawn_ = count;
    drawn_ = true;
    return rows;
}

void WebSession::draw(const TextScreen& screen) {
    const std::uint32_t rows = changed_rows(screen);
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        if ((rows & (1u << (row - 1))) == 0) continue;
        for (int column = 1; column <= SCREEN_COLUMNS; ++column)
            codes_[static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + column - 1)] =
                screen.cell(row, column).code;
    }
    page_draw(codes_.data(), static_cast<int>(codes_.size()), static_cast<int>(rows), screen.cursor_row(),
              screen.cursor_column(), screen.cursor_visible() ? 1 : 0);
    announce();
}

void WebSession::follow(const TextScreen& screen) {
    transcript_.follow(screen);
    screen_ = &screen;
}

void WebSession::finish(const TextScreen& last, bool /*drawn*/) {
    follow(last);
    unsaid_ += transcript_.take(last);
    draw(last);
}

void WebSession::say_error(std::string_view line) {
    const std::string text(line.substr(0, line.find('\n')));
    page_log_error(text.c_str());
}

void WebSession::wait_for_new_start(int status) {
    // Keys typed before the end belong to the run that ended.
    page_end_run();
    while (take_page_item()) {
    }
    page_show_end(status);
    while (!take_page_item()) page_wait_event();  // a key or a tap
}

void WebSession::announce() {
    const std::string lines = without_rules(unsaid_);
    unsaid_.clear();
    if (!lines.empty()) page_announce(lines.c_str());
}

}  // namespace velorim
