// SPDX-License-Identifier: MIT
// Brings a terminal up to date with the TextScreen, as bytes of ECMA-48 /
// xterm control sequences; pure: it never touches a descriptor.
//
// The renderer keeps a shadow of what the terminal shows: the glyph of every
// cell it can see, where its cursor stands (or that this is not known) and
// whether the cursor is shown. render() compares the screen with the shadow
// and returns the cheapest bytes it finds that make the terminal show the
// screen: only the cells that differ, the cheapest cursor moves between them,
// a scroll of rows 1 to 24 through the scroll region when the window scrolled
// and that costs less than rewriting the rows, an erase of the display after
// a clear when that costs less. The screen is drawn from the terminal's top
// left corner; a smaller terminal shows what fits and nothing is ever written
// outside it. Autowrap is taken to be off and is never relied on: after the
// terminal's last column is written the cursor column counts as unknown.
//
// Every cell is drawn in the terminal's default colours (the console writes
// attribute 7 only); cell codes go out as their code page 437 glyph in the
// terminal's character set (UTF-8 unless the capabilities name another), so
// no code ever reaches the terminal as a control function.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "screen/charset.hpp"
#include "screen/terminal_size.hpp"
#include "screen/text_screen.hpp"

namespace velorim {

struct TerminalCapabilities {
    bool repeat = false;     // REP (CSI n b) is known to work
    bool scroll_up = false;  // SU (CSI n S) is known to work (the Linux console lacks it)
    // The terminal's character set, none for UTF-8; it outlives the renderer.
    const Charset* charset = nullptr;
};

// What the terminal shows, as far as the renderer knows it. Cursor row or
// column 0 means unknown.
struct TerminalShadow {
    std::array<std::array<std::uint8_t, SCREEN_COLUMNS>, SCREEN_ROWS> glyphs{};
    int cursor_row = 0;
    int cursor_column = 0;
};

// Whether a frame states the cursor's visibility (DECTCEM) when it changes,
// or leaves it as it is (the last frame, before the terminal's restore shows
// the cursor).
enum class CursorVisibility { stated, left_alone };

class Renderer {
public:
    explicit Renderer(TerminalSize size = {}, TerminalCapabilities caps = {});

    // The bytes that bring the terminal from its shadow to the screen. The
    // bytes returned by render, render_last and end_position are held by the
    // renderer until its next call.
    //
    // The work follows what the screen logged since the last render: the
    // rows and cells written. Only after a scroll or a clear are the ways
    // that change the whole display (scroll first, erase first) tried
    // against the plain diff.
    const std::string& render(const TextScreen& screen);
    // The bytes of the last frame, sent just before the terminal is given
    // back: the cursor's visibility is left alone, as the restore shows it.
    const std::string& render_last(const TextScreen& screen);
    // The bytes that put the terminal cursor on the screen's cursor cell
    // (clamped to the terminal), for the end of the program.
    const std::string& end_position(const TextScreen& screen);
    // render_last, then end_position, in one: what goes out before the
    // terminal is given back at the end.
    const std::string& final_frame(const TextScreen& screen);
    // The terminal contents are unknown: the next render redraws everything.
    void invalidate();
    // Notes that the terminal's cursor is hidden (the terminal's setup hid it).
    void note_cursor_hidden() { cursor_shown_ = false; }
    // The terminal has a new size: the next render redraws what fits.
    void resize(TerminalSize size);

    // One way of bringing the terminal up to date: the shadow it leaves and
    // its bytes. Two are kept, sized once, so that no frame allocates.
    struct Candidate {
        TerminalShadow shadow;
        std::string bytes;
        int rank = 0;  // among ways of equal length, the lowest rank is kept
    };

private:
    void full_redraw_prefix();
    const std::string& draw(const TextScreen& screen, CursorVisibility visibility);
    void append_end_position(const TextScreen& screen);

    TerminalSize size_;
    TerminalCapabilities caps_;
    TerminalShadow shadow_;
    bool contents_known_ = false;
    std::optional<bool> cursor_shown_;
    std::uint64_t scrolls_seen_ = 0;
    std::uint64_t clears_seen_ = 0;
    std::uint64_t changes_seen_ = 0;  // the screen's change count at the last render
    std::string out_;
    std::array<Candidate, 2> candidates_;
};

}  // namespace velorim
