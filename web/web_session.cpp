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

// The rows changed since `mark`, a bit each from row 1, from the screen's
// change log; every row when the log does not reach back that far.
std::uint32_t changed_rows(const TextScreen& screen, std::uint64_t mark) {
    const ScreenDamage damage = screen.damage_since(mark);
    if (damage.lost || damage.cleared) return ALL_ROWS;
    std::uint32_t rows =
        damage.scrolls != 0 ? WINDOW_ROWS_MASK : 0;  // a scroll moves every row of the window
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        if (damage.rows[static_cast<std::size_t>(row - 1)].from != 0) rows |= 1u << (row - 1);
    return rows;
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
    output_.key_asked();
    while (const std::optional<PageItem> item = take_page_item())
        if (!item->tap) return item->key;  // a tap only brings up the on-screen keyboard
    return std::nullopt;
}

// Waking does not promise a key: the event may be a tap, which take_key drops.
unsigned WebSession::wait_and_read() {
    page_wait_event();
    return 0;
}

void PageOutput::present(const TextScreen& screen) {
    const std::uint32_t rows = shown_ ? changed_rows(screen, changes_shown_) : ALL_ROWS;
    changes_shown_ = screen.change_count();
    shown_ = true;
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

void PageOutput::follow(const TextScreen& screen) {
    transcript_.follow(screen);
    screen_ = &screen;
}

void PageOutput::key_asked() {
    if (screen_ != nullptr) unsaid_ += transcript_.take(*screen_);
}

void PageOutput::finish(const TextScreen& last, bool /*drawn*/) {
    follow(last);
    unsaid_ += transcript_.take(last);
    present(last);
}

void WebSession::say_error(std::string_view line) {
    // Without a line feed, find gives npos and substr keeps the whole line. The copy supplies the
    // ending zero byte that a string_view may lack.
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

void PageOutput::announce() {
    const std::string lines = without_rules(unsaid_);
    unsaid_.clear();
    if (!lines.empty()) page_announce(lines.c_str());
}

}  // namespace velorim
