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
// and that costs less than rewriting the rows. After a clear the display is
// erased whole and every row written since goes out as text, even where the
// terminal still shows the same glyphs: a terminal's screen reader hears it.
// The screen is drawn from the terminal's top left corner; a narrower
// terminal shows the columns that fit. A terminal of 25 rows or more shows
// rows 1 to 25; one with fewer shows rows from the top while the cursor's row
// fits, and else the cursor's row on its last row with the rows above it, so
// that the question asked and what is typed are on view (a move of that view
// is drawn as a scroll). Nothing is ever written outside the terminal.
// Autowrap is taken to be off and is never relied on: after the terminal's
// last column is written the cursor column counts as unknown.
//
// Every cell is drawn in the terminal's default colours (the console writes
// attribute 7 only); cell codes go out as their code page 437 glyph in the
// terminal's character set (UTF-8 unless the capabilities name another), so
// no code ever reaches the terminal as a control function.
#pragma once

#include <memory>
#include <string>

#include "screen/charset.hpp"
#include "screen/terminal_size.hpp"
#include "screen/text_screen.hpp"

namespace velorim {

struct TerminalCapabilities {
    bool repeat = false;     // REP (CSI n b) is known to work
    bool scroll_up = false;  // SU (CSI n S) is known to work (the Linux console lacks it)
    // A line feed on the terminal's last row scrolls the whole display (a
    // terminal does; a Windows console may move its window down instead).
    bool line_feed_scrolls = false;
};

// What a terminal's setup leaves set besides its cells, which the renderer
// need not send again: stated where the setup is sent (tty/terminal.hpp,
// win/).
struct TerminalModes {
    bool cursor_hidden = false;
    bool default_colours = false;
};

class Renderer {
public:
    // The glyphs go out in charset.
    explicit Renderer(TerminalSize size = {}, TerminalCapabilities caps = {},
                      const Charset& charset = Charset());
    ~Renderer();
    Renderer(Renderer&&) noexcept;
    Renderer& operator=(Renderer&&) noexcept;

    // The bytes that bring the terminal from its shadow to the screen. The
    // bytes returned by render, end_position and final_frame are held by the
    // renderer until its next call.
    //
    // The work follows what the screen logged since the last render: the
    // rows and cells written. Only after a scroll (of the window, or of the
    // rows a small terminal shows) are the ways that change the whole
    // display (scroll first, erase first) tried against the plain diff; after
    // a clear the display is erased.
    const std::string& render(const TextScreen& screen);
    // The bytes that put the terminal cursor on the screen's cursor cell
    // (in the rows last drawn, clamped to the terminal), for the end of the
    // program.
    const std::string& end_position(const TextScreen& screen);
    // What goes out before the terminal is given back at the end: the last
    // frame, which leaves the cursor's visibility alone (the restore shows
    // it), and the end position.
    const std::string& final_frame(const TextScreen& screen);
    // The terminal contents are unknown: the next render redraws everything.
    void invalidate();
    // Notes that the terminal's cursor is hidden (the terminal's setup hid it).
    void note_cursor_hidden();
    // Notes that the terminal draws in its default colours (the terminal's
    // setup reset them): the next full redraw does not reset them again.
    // Forgotten by invalidate().
    void note_default_colours();
    // Notes what the terminal's setup left set (note_cursor_hidden,
    // note_default_colours).
    void note_modes(TerminalModes modes);
    // The terminal has a new size: the next render redraws what fits.
    void resize(TerminalSize size);

private:
    // The shadow of the terminal, what was seen of the screen, and the
    // buffers of the search, sized once so that no frame allocates.
    class State;
    std::unique_ptr<State> state_;
};

}  // namespace velorim
