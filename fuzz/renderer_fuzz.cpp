// SPDX-License-Identifier: MIT
// Fuzz target: the renderer against a terminal emulator (libvterm). The input
// is a terminal (autowrap off, as the program sets it; its size, REP and SU known or not, a tty that turns LF
// into CR LF or not) and a script of screen operations: text written and printed, line ends, backspaces,
// clears, the cursor shown and hidden, text on row 25, and resizes of the terminal. After every operation the
// renderer's bytes go into the emulator, which must then show what fits of the screen from the left (from its
// top, but on fewer than 25 rows the rows that end on the cursor's once it is below them), the cursor on the
// screen's cursor cell (clamped to the terminal) and shown exactly when the screen shows it; at the end the
// last frame and the end position too. No byte may change the colours or the attributes, set a title, ring,
// answer, or send a string.
//
// Built with VELORIM_PLANT_EXTRA_BYTE, every render gets one byte more, and
// the checks must catch it: the suite replays the corpus so and expects the
// replay to fail, so that the checks cannot quietly go blind.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "screen/cp437.hpp"
#include "screen/renderer.hpp"
#include "support/shown_screen.hpp"
#include "support/text_screen_setup.hpp"
#include "support/vterm_screen.hpp"

namespace velorim::fuzz {
namespace {

constexpr int MAX_ROWS = 60;
constexpr int MAX_COLUMNS = 160;

// The input read from the front; zeros once it is used up.
class Script {
public:
    explicit Script(Bytes bytes) : bytes_(bytes) {}
    bool done() const { return at_ >= bytes_.size(); }
    std::uint8_t next() { return done() ? 0 : bytes_[at_++]; }
    std::string text(std::size_t length) {
        std::string out;
        for (std::size_t i = 0; i < length && !done(); ++i) out += static_cast<char>(next());
        return out;
    }

private:
    Bytes bytes_;
    std::size_t at_ = 0;
};

TerminalSize size_from(Script& script) {
    return TerminalSize{1 + script.next() % MAX_ROWS, 1 + script.next() % MAX_COLUMNS};
}

class RenderedTerminal {
public:
    RenderedTerminal(TerminalSize size, TerminalCapabilities caps, bool onlcr)
        : size_(size), onlcr_(onlcr), renderer_(size, caps), terminal_(size.rows, size.columns) {
        terminal_.feed("\x1b[?7l");  // autowrap off, as the terminal's setup leaves it
    }

    void render(const TextScreen& screen) { feed(renderer_.render(screen), true); }
    void final_frame(const TextScreen& screen) { feed(renderer_.final_frame(screen), true); }
    void end_position(const TextScreen& screen) { feed(renderer_.end_position(screen), false); }
    void resize(TerminalSize size) {
        size_ = size;
        terminal_.resize(size.rows, size.columns);
        renderer_.resize(size);
    }

    void check_shows(const TextScreen& screen, bool cursor_state) const {
        for (int r = 1; r <= size_.rows; ++r) {
            const std::string shown = terminal_.row(r);
            const std::string expected = testing::expected_row(screen, r, size_);
            if (shown != expected) {
                std::fprintf(stderr, "row %d of %dx%d: shows \"%s\", should show \"%s\"\n", r, size_.rows,
                             size_.columns, shown.c_str(), expected.c_str());
                fail("a row differs from the screen");
            }
        }
        check(terminal_.cursor_row() == std::clamp(screen.cursor_row(), 1, size_.rows), "cursor row");
        check(terminal_.cursor_column() == std::clamp(screen.cursor_column(), 1, size_.columns),
              "cursor column");
        if (cursor_state) check(terminal_.cursor_visible() == screen.cursor_visible(), "cursor visibility");
        check(terminal_.all_default_colours() && terminal_.all_plain_attributes(), "colours or attributes");
        check(!terminal_.title_set() && !terminal_.icon_name_set() && terminal_.bells() == 0 &&
                  terminal_.replies().empty() && terminal_.strings_seen() == 0,
              "a title, a bell, an answer or a string");
    }

private:
    void feed(std::string bytes, [[maybe_unused]] bool frame) {
#ifdef VELORIM_PLANT_EXTRA_BYTE
        if (frame) bytes += 'x';
#endif
        if (onlcr_) {
            std::string out;
            for (const char b : bytes) {
                if (b == '\n') out += '\r';
                out += b;
            }
            bytes = out;
        }
        terminal_.feed(bytes);
    }

    TerminalSize size_;
    bool onlcr_;
    Renderer renderer_;
    testing::VTermScreen terminal_;
};

// One operation of the script on the screen or the terminal.
void apply(Script& script, TextScreen& screen, RenderedTerminal& terminal) {
    const std::uint8_t op = script.next();
    switch (op % 12) {
        case 0:
        case 1:
        case 2:
            screen.write_text(script.text(script.next() % 48));
            break;
        case 3:
            screen.print_text(script.text(script.next() % 48));
            break;
        case 4:
        case 5:
            screen.end_line();
            break;
        case 6:
            screen.cursor_back();
            break;
        case 7:
            screen.clear_screen();
            break;
        case 8:
            screen.write_text(script.text(script.next()));
            break;  // a few rows at once
        case 9: {
            // No operation writes on row 25 (only a screen found so has text
            // there), and it never scrolls.
            const std::string text = script.text(script.next() % 81);
            TextScreenSetup::write_on_row_25(screen, text);
            break;
        }
        case 10:
            screen.set_cursor_visible(!screen.cursor_visible());
            break;
        default:
            terminal.resize(size_from(script));
            break;
    }
}

void check_renderer(Bytes bytes) {
    Script script(bytes);
    const TerminalSize size = size_from(script);
    const std::uint8_t flags = script.next();
    RenderedTerminal terminal(
        size, TerminalCapabilities{(flags & 1) != 0, (flags & 2) != 0, (flags & 8) != 0}, (flags & 4) != 0);
    TextScreen screen;
    terminal.render(screen);
    terminal.check_shows(screen, true);
    while (!script.done()) {
        apply(script, screen, terminal);
        terminal.render(screen);
        terminal.check_shows(screen, true);
    }
    // The end: the last frame leaves the cursor's visibility to the restore,
    // and the cursor where the screen has it; placing it again moves nothing.
    terminal.final_frame(screen);
    terminal.check_shows(screen, false);
    terminal.end_position(screen);
    terminal.check_shows(screen, false);
}

}  // namespace
}  // namespace velorim::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velorim::fuzz::check_renderer(velorim::fuzz::Bytes(data, size));
    return 0;
}
