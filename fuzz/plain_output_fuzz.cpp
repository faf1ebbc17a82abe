// SPDX-License-Identifier: MIT
// Fuzz target: the plain output, the screens of a console run written as
// text through PlainPages. The input is a script of console operations
// (text written and printed, line ends, backspaces, clears, the cursor shown
// and hidden, the end of the program) and the number of the write that fails
// (0: none does), after which the sink takes nothing, as a session's does.
// Checked for every input: the output is UTF-8 text with no control
// character but the line feed and the form feed; it is the screens that were
// not blank when cleared or at the end, in order, one write each, each its
// rows down to the last one that is not blank, without trailing blanks, with
// a line holding a form feed between two screens.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/plain_output.hpp"
#include "fuzz_support.hpp"
#include "screen/cp437.hpp"
#include "screen/utf8.hpp"

namespace velorim::fuzz {
namespace {

using Codes = std::vector<std::uint8_t>;  // one line of cells, as codes
using Page = std::vector<Codes>;

// The screen as the plain output must give it back: rows 1 to the last that
// is not blank, each cut after its last cell that is not blank (code 0 is
// blank, like the space).
Page page_of(const TextScreen& screen) {
    Page page;
    std::size_t kept_rows = 0;
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        Codes line;
        std::size_t kept = 0;
        for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
            const std::uint8_t code = screen.cell(r, c).code;
            line.push_back(code == 0 ? BLANK : code);
            if (code != 0 && code != BLANK) kept = line.size();
        }
        line.resize(kept);
        page.push_back(line);
        if (kept > 0) kept_rows = page.size();
    }
    page.resize(kept_rows);
    return page;
}

// What the text holds, in order: code page 437 codes, and line feeds and form
// feeds apart from them (the glyphs of codes 0Ah and 0Ch are not those).
constexpr int LINE_FEED = -1;
constexpr int FORM_FEED = -2;

// Strict UTF-8 to code page 437; a control character or a byte that is not
// UTF-8 fails the check.
std::vector<int> decode(std::string_view text) {
    std::vector<int> codes;
    while (!text.empty()) {
        const Utf8Character read = decode_utf8(text);
        check(read.length > 0, "not UTF-8");
        text.remove_prefix(read.length);
        const char32_t c = read.character;
        if (c == '\n' || c == '\f') {
            codes.push_back(c == '\n' ? LINE_FEED : FORM_FEED);
            continue;
        }
        check(c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0), "a control character in the text");
        const std::optional<std::uint8_t> code = cp437_from_unicode(c);
        check(code.has_value(), "a character of no code page 437 glyph");
        codes.push_back(*code);
    }
    return codes;
}

// The output as pages: lines ended by line feeds, a line holding only a form
// feed between two pages.
std::vector<Page> pages_of(std::string_view text) {
    std::vector<Page> pages(1);
    std::vector<int> line;
    for (const int code : decode(text)) {
        if (code != LINE_FEED) {
            line.push_back(code);
            continue;
        }
        if (line == std::vector<int>{FORM_FEED}) {
            check(!pages.back().empty(), "a form feed line that follows no screen");
            pages.emplace_back();
        } else {
            Codes cells;
            for (const int cell : line) {
                check(cell != FORM_FEED, "a form feed inside a line");
                cells.push_back(static_cast<std::uint8_t>(cell));
            }
            pages.back().push_back(cells);
        }
        line.clear();
    }
    check(line.empty(), "text after the last line feed");
    if (pages.back().empty()) pages.pop_back();
    check(pages.empty() || text.substr(text.size() - 2) != "\f\n", "a form feed line at the end");
    return pages;
}

// PlainPages with each screen it is handed noted down, as the page it must
// write when the screen is not blank.
class NotingDisplay : public Display {
public:
    explicit NotingDisplay(PlainPages& plain) : plain_(plain) {}
    void update(const TextScreen& screen) override {
        if (screen.clear_count() == last_.clear_count()) {
            plain_.follow(screen);
        } else {
            note_then(last_, [&] { plain_.follow(screen); });
        }
        last_ = screen;
    }
    void finish(const TextScreen& screen) override {
        note_then(screen, [&] { plain_.finish(screen, true); });
    }

    std::vector<Page> pages;

private:
    template <typename Write>
    void note_then(const TextScreen& screen, Write write) {
        Page page = page_of(screen);
        const bool blank = page.empty();
        if (!blank) pages.push_back(std::move(page));
        write();
    }
    PlainPages& plain_;
    TextScreen last_;  // the screen of the last update: the page a clear ends
};

void check_plain_output(Bytes bytes) {
    if (bytes.empty()) return;
    const std::size_t failing_write = bytes[0] % 8;  // 0: every write succeeds
    std::string output;
    std::size_t writes = 0;
    bool failed = false;
    PlainPages plain([&](std::string_view text) {
        check(!text.empty(), "an empty write");
        if (++writes == failing_write) failed = true;
        if (!failed) output += text;
    });
    NotingDisplay display(plain);
    FuzzKeys keys({});
    Console console(keys, display);

    std::size_t at = 1;
    const auto next = [&]() -> std::uint8_t { return at < bytes.size() ? bytes[at++] : 0; };
    const auto text = [&](std::size_t length) {
        std::string out;
        for (std::size_t i = 0; i < length && at < bytes.size(); ++i) out += static_cast<char>(next());
        return out;
    };
    const int status = status_of_run([&] {
        while (at < bytes.size()) {
            switch (next() % 9) {
                case 0:
                case 1:
                    console.write_text(text(next() % 64));
                    break;
                case 2:
                    console.print_text(text(next() % 64));
                    break;
                case 3:
                case 4:
                    console.end_line();
                    break;
                case 5:
                    console.cursor_back();
                    break;
                case 6:
                    console.clear_screen();
                    break;
                case 7:
                    console.set_cursor_visible(!console.screen().cursor_visible());
                    break;
                default:
                    if (next() % 4 == 0) console.report_error(ERROR_OVERFLOW, next());
                    break;
            }
        }
        console.end_program();
    });
    std::vector<Page> expected = display.pages;
    check(status == 0 || status == ERROR_OVERFLOW, "an exit status other than 0 and 6");
    check(writes == expected.size(), "not one write per screen that is not blank");
    if (failed) expected.resize(failing_write - 1);
    check(pages_of(output) == expected, "the text is not the screens");
}

}  // namespace
}  // namespace velorim::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velorim::fuzz::check_plain_output(velorim::fuzz::Bytes(data, size));
    return 0;
}
