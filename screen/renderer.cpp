// SPDX-License-Identifier: MIT
// The renderer's diff. A Painter starts from a copy of the shadow and appends
// the bytes of one way of reaching the screen; render() lets a few Painters
// try (plain diff, scroll first, erase first) and keeps the shortest.
//
// Cursor moves are chosen by building every candidate and keeping the
// shortest: CUP; or, when the row is known, a vertical step (CUU, RI, CUD,
// line feeds) followed by a horizontal one (CR, BS, CUB, CUF, CHA, or
// rewriting the cells in between). A line feed is only sent where it cannot
// scroll and where a carriage return added by the tty (ONLCR) does no harm:
// the column counts as unknown after it.
#include "screen/renderer.hpp"

#include <algorithm>
#include <string_view>

#include "screen/cp437.hpp"

namespace velorim {

namespace {

constexpr std::uint8_t shown_code(std::uint8_t code) { return code == 0 ? BLANK : code; }

bool is_blank(std::uint8_t code) { return shown_code(code) == BLANK; }

std::string_view glyph_of(const TerminalCapabilities& caps, std::uint8_t code) {
    return caps.charset ? caps.charset->glyph(code) : glyph_utf8(code);
}

// CSI with one count whose default is 1 (left out when it is 1).
std::string csi_count(int n, char final) {
    std::string s = "\x1b[";
    if (n != 1) s += std::to_string(n);
    s += final;
    return s;
}

std::string cursor_position(int row, int column) {
    std::string s = "\x1b[";
    if (row != 1 || column != 1) s += std::to_string(row);
    if (column != 1) {
        s += ';';
        s += std::to_string(column);
    }
    s += 'H';
    return s;
}

struct Move {
    std::string bytes;
    int rewrite_from = 0;  // cells rewritten on the target row, if any
    int rewrite_to = -1;
};

class Painter {
public:
    Painter(const TerminalShadow& shadow, const TextScreen& screen, TerminalSize size,
            TerminalCapabilities caps)
        : shadow_(shadow),
          screen_(&screen),
          rows_(std::min(size.rows, SCREEN_ROWS)),
          columns_(std::min(size.columns, SCREEN_COLUMNS)),
          terminal_rows_(size.rows),
          terminal_columns_(size.columns),
          caps_(caps) {}

    void erase_display() {
        bytes_ += "\x1b[2J";
        for (auto& r : shadow_.glyphs) r.fill(BLANK);
    }
    void erase_below(int row, int column);
    bool scroll_window(int count);
    int last_wanted_non_blank(int row) const;
    // The cells from (row, column) on that show a glyph the screen wants
    // blank.
    int stale_from(int row, int column) const;
    void paint_cells();
    void move_to(int row, int column);
    void place_cursor();

    const std::string& bytes() const { return bytes_; }
    const TerminalShadow& shadow() const { return shadow_; }

private:
    std::uint8_t wanted(int row, int column) const { return shown_code(screen_->cell(row, column).code); }
    std::string_view encoded(std::uint8_t code) const { return glyph_of(caps_, code); }
    std::uint8_t& shown(int row, int column) { return shadow_.glyphs[row - 1][column - 1]; }
    bool differs(int row, int column) const {
        return shadow_.glyphs[row - 1][column - 1] != wanted(row, column);
    }
    bool row_matches(int row) const;
    void paint_row(int row);
    void paint_span(int row, int from, int to);
    void write_cells(int row, int from, int to);
    Move best_move(int row, int column) const;
    void consider_horizontal(Move& best, const std::string& prefix, int from_column, int row,
                             int column) const;
    std::size_t rewrite_cost(int row, int from, int to, std::size_t limit) const;

    TerminalShadow shadow_;
    const TextScreen* screen_;
    int rows_;     // rows of the screen that the terminal shows
    int columns_;  // columns of the screen that the terminal shows
    int terminal_rows_;
    int terminal_columns_;
    TerminalCapabilities caps_;
    std::string bytes_;
};

std::size_t Painter::rewrite_cost(int row, int from, int to, std::size_t limit) const {
    std::size_t cost = 0;
    for (int c = from; c <= to && cost <= limit; ++c) cost += encoded(wanted(row, c)).size();
    return cost;
}

void Painter::consider_horizontal(Move& best, const std::string& prefix, int from_column, int row,
                                  int column) const {
    const auto take = [&](const std::string& tail, int rewrite_from = 0, int rewrite_to = -1) {
        if (prefix.size() + tail.size() < best.bytes.size())
            best = Move{prefix + tail, rewrite_from, rewrite_to};
    };
    if (from_column == column) {
        take("");
        return;
    }
    take(csi_count(column, 'G'));
    if (column == 1) take("\r");
    if (column > 1) {
        take(std::string("\r").append(csi_count(column - 1, 'C')));
        const std::size_t limit = best.bytes.size();
        if (rewrite_cost(row, 1, column - 1, limit) + 1 + prefix.size() < limit)
            take(std::string("\r").append(rewrite_cost(row, 1, column - 1, limit), '\0'), 1, column - 1);
    }
    if (from_column == 0) return;
    if (column < from_column) {
        if (from_column - column < 5) take(std::string(from_column - column, '\b'));
        take(csi_count(from_column - column, 'D'));
    } else {
        take(csi_count(column - from_column, 'C'));
        const std::size_t limit = best.bytes.size();
        if (rewrite_cost(row, from_column, column - 1, limit) + prefix.size() < limit)
            take(std::string(rewrite_cost(row, from_column, column - 1, limit), '\0'), from_column,
                 column - 1);
    }
}

// The cheapest bytes from the shadow's cursor to (row, column). A rewrite is
// held as placeholder bytes of the right length; move_to writes the cells.
Move Painter::best_move(int row, int column) const {
    Move best{cursor_position(row, column)};
    const int from_row = shadow_.cursor_row;
    if (from_row == 0) return best;
    const int from_column = shadow_.cursor_column;
    if (row == from_row) {
        consider_horizontal(best, "", from_column, row, column);
    } else if (row < from_row) {
        const int up = from_row - row;
        consider_horizontal(best, csi_count(up, 'A'), from_column, row, column);
        if (up < 2) consider_horizontal(best, std::string("\x1bM"), from_column, row, column);
    } else {
        const int down = row - from_row;
        consider_horizontal(best, csi_count(down, 'B'), from_column, row, column);
        // The target row is on the terminal, so these line feeds never scroll.
        if (down < 5) consider_horizontal(best, std::string(down, '\n'), 0, row, column);
    }
    return best;
}

void Painter::move_to(int row, int column) {
    Move move = best_move(row, column);
    if (move.rewrite_to >= move.rewrite_from) {
        const std::size_t start = move.bytes.find('\0');
        move.bytes.erase(start);
        for (int c = move.rewrite_from; c <= move.rewrite_to; ++c) {
            move.bytes += encoded(wanted(row, c));
            shown(row, c) = wanted(row, c);
        }
    }
    bytes_ += move.bytes;
    shadow_.cursor_row = row;
    shadow_.cursor_column = column;
}

void Painter::write_cells(int row, int from, int to) {
    int c = from;
    while (c <= to) {
        const std::uint8_t code = wanted(row, c);
        const std::string_view glyph = encoded(code);
        int run = 1;
        // Only ASCII is repeated: some terminals that have REP repeat
        // nothing else (an 8-bit set's glyphs are one byte too).
        if (caps_.repeat && glyph.size() == 1 && static_cast<unsigned char>(glyph[0]) < 0x80)
            while (c + run <= to && wanted(row, c + run) == code) ++run;
        bytes_ += glyph;
        const std::string repeat = csi_count(run - 1, 'b');
        if (run > 1 && repeat.size() < static_cast<std::size_t>(run - 1) * glyph.size()) {
            bytes_ += repeat;
        } else {
            for (int i = 1; i < run; ++i) bytes_ += glyph;
        }
        for (int i = 0; i < run; ++i) shown(row, c + i) = code;
        c += run;
    }
    shadow_.cursor_row = row;
    // After the terminal's last column the cursor may stand there or wait to
    // wrap, depending on the terminal: only an absolute column is safe then.
    shadow_.cursor_column = to >= terminal_columns_ ? 0 : to + 1;
}

void Painter::paint_span(int row, int from, int to) {
    int c = from;
    while (c <= to) {
        if (!differs(row, c)) {
            ++c;
            continue;
        }
        int end = c;
        while (end < to && differs(row, end + 1)) ++end;
        move_to(row, c);
        write_cells(row, c, end);
        c = end + 1;
    }
}

bool Painter::row_matches(int row) const {
    const auto& shown_row = shadow_.glyphs[row - 1];
    const TextScreen::Row& screen_row = screen_->row(row);
    bool same = true;
    for (int c = 0; c < columns_; ++c) same &= shown_row[c] == shown_code(screen_row[c].code);
    return same;
}

int Painter::last_wanted_non_blank(int row) const {
    for (int c = columns_; c >= 1; --c)
        if (!is_blank(wanted(row, c))) return c;
    return 0;
}

// A row is painted cell by cell, or, when its end must become blank, up to
// its last glyph and then erased to the end of the line (EL), whichever is
// shorter.
void Painter::paint_row(int row) {
    if (row_matches(row)) return;
    const int last = last_wanted_non_blank(row);
    int stale = 0;
    for (int c = last + 1; c <= columns_; ++c) stale += shadow_.glyphs[row - 1][c - 1] != BLANK;
    if (stale < 3) {
        paint_span(row, 1, columns_);
        return;
    }
    const std::size_t start = bytes_.size();
    const auto saved_row = shadow_.glyphs[row - 1];
    const int saved_cursor_row = shadow_.cursor_row;
    const int saved_cursor_column = shadow_.cursor_column;

    paint_span(row, 1, columns_);
    const std::string plain = bytes_.substr(start);
    const auto plain_row = shadow_.glyphs[row - 1];
    const int plain_cursor_row = shadow_.cursor_row;
    const int plain_cursor_column = shadow_.cursor_column;

    bytes_.resize(start);
    shadow_.glyphs[row - 1] = saved_row;
    shadow_.cursor_row = saved_cursor_row;
    shadow_.cursor_column = saved_cursor_column;
    paint_span(row, 1, last);
    move_to(row, last + 1);
    bytes_ += "\x1b[K";
    std::fill(shadow_.glyphs[row - 1].begin() + last, shadow_.glyphs[row - 1].end(), BLANK);

    if (bytes_.size() - start > plain.size()) {
        bytes_.resize(start);
        bytes_ += plain;
        shadow_.glyphs[row - 1] = plain_row;
        shadow_.cursor_row = plain_cursor_row;
        shadow_.cursor_column = plain_cursor_column;
    }
}

int Painter::stale_from(int row, int column) const {
    int stale = 0;
    for (int r = row; r <= rows_; ++r)
        for (int c = r == row ? column : 1; c <= columns_; ++c)
            stale += is_blank(wanted(r, c)) && shadow_.glyphs[r - 1][c - 1] != BLANK;
    return stale;
}

// The rows above (row, column) and the row's cells before it are brought up
// to date, then the display is erased from there to its end (ED 0): the
// cursor does not move and nothing outside the drawn part ever shows a glyph.
void Painter::erase_below(int row, int column) {
    for (int r = 1; r < row; ++r) paint_row(r);
    paint_span(row, 1, column - 1);
    move_to(row, column);
    bytes_ += "\x1b[J";
    for (int r = row; r <= SCREEN_ROWS; ++r)
        std::fill(shadow_.glyphs[r - 1].begin() + (r == row ? column - 1 : 0), shadow_.glyphs[r - 1].end(),
                  BLANK);
}

void Painter::paint_cells() {
    for (int r = 1; r <= rows_; ++r) paint_row(r);
}

// Rows 1 to 24 scroll up by count; row 25 stays. With SU: when the terminal
// shows no row below the window, or row 25 and all below it are blank, the
// whole display may scroll; otherwise the scroll region holds row 25 out. SU
// leaves the cursor where it is; DECSTBM homes it, and so does resetting it.
// Without SU, line feeds on the last row of the window or of the region do
// the scroll. False when the terminal shows too few window rows for it to help.
bool Painter::scroll_window(int count) {
    const int window = std::min(WINDOW_ROWS, rows_);
    if (count <= 0 || count >= window) return false;
    const bool below_blank =
        terminal_rows_ <= WINDOW_ROWS ||
        std::all_of(shadow_.glyphs[WINDOW_ROWS].begin(), shadow_.glyphs[WINDOW_ROWS].end(),
                    [](std::uint8_t g) { return g == BLANK; });
    if (caps_.scroll_up && below_blank) {
        bytes_ += csi_count(count, 'S');
    } else if (caps_.scroll_up) {
        bytes_ += "\x1b[1;24r";
        bytes_ += csi_count(count, 'S');
        bytes_ += "\x1b[r";
        shadow_.cursor_row = 1;
        shadow_.cursor_column = 1;
    } else if (terminal_rows_ <= WINDOW_ROWS) {
        // Every row the terminal has belongs to the window: a line feed on its
        // last row scrolls just those.
        move_to(terminal_rows_, 1);
        bytes_.append(static_cast<std::size_t>(count), '\n');
        shadow_.cursor_row = terminal_rows_;
        shadow_.cursor_column = 1;
    } else {
        bytes_ += "\x1b[1;24r";
        bytes_ += cursor_position(WINDOW_ROWS, 1);
        bytes_.append(static_cast<std::size_t>(count), '\n');
        bytes_ += "\x1b[r";
        shadow_.cursor_row = 1;
        shadow_.cursor_column = 1;
    }
    auto& g = shadow_.glyphs;
    std::move(g.begin() + count, g.begin() + window, g.begin());
    std::for_each(g.begin() + (window - count), g.begin() + window, [](auto& r) { r.fill(BLANK); });
    return true;
}

int clamp_to(int value, int limit) { return std::clamp(value, 1, std::max(1, limit)); }

void Painter::place_cursor() {
    move_to(clamp_to(screen_->cursor_row(), terminal_rows_),
            clamp_to(screen_->cursor_column(), terminal_columns_));
}

// The bytes of every glyph that is not blank, on the part the terminal shows.
std::size_t glyph_bytes(const TextScreen& screen, TerminalSize size, const TerminalCapabilities& caps) {
    std::size_t bytes = 0;
    for (int r = 1; r <= std::min(size.rows, SCREEN_ROWS); ++r)
        for (int c = 1; c <= std::min(size.columns, SCREEN_COLUMNS); ++c)
            if (!is_blank(screen.cell(r, c).code)) bytes += glyph_of(caps, screen.cell(r, c).code).size();
    return bytes;
}

TerminalSize sane(TerminalSize size) { return {std::max(1, size.rows), std::max(1, size.columns)}; }

}  // namespace

Renderer::Renderer(TerminalSize size, TerminalCapabilities caps) : size_(sane(size)), caps_(caps) {}

void Renderer::invalidate() {
    contents_known_ = false;
    cursor_shown_.reset();
}

void Renderer::resize(TerminalSize size) {
    size_ = sane(size);
    invalidate();
}

// Default colours, no scroll region (which homes the cursor), the whole
// terminal blank.
std::string Renderer::full_redraw_prefix() {
    for (auto& r : shadow_.glyphs) r.fill(BLANK);
    shadow_.cursor_row = 1;
    shadow_.cursor_column = 1;
    contents_known_ = true;
    return "\x1b[m\x1b[r\x1b[2J";
}

std::string Renderer::render(const TextScreen& screen) { return draw(screen, true); }

std::string Renderer::render_last(const TextScreen& screen) { return draw(screen, false); }

std::string Renderer::draw(const TextScreen& screen, bool state_cursor) {
    std::string out;
    if (!contents_known_) out = full_redraw_prefix();
    const bool visible = screen.cursor_visible();
    if (state_cursor && !visible && cursor_shown_ != false) out += "\x1b[?25l";

    const auto finish = [&](Painter& p) {
        p.paint_cells();
        // Hidden or not, the terminal's cursor follows the screen's: screen
        // readers and terminals that ignore the hiding still track it.
        p.place_cursor();
    };
    Painter best(shadow_, screen, size_, caps_);
    finish(best);
    const auto try_also = [&](Painter& p) {
        finish(p);
        if (p.bytes().size() < best.bytes().size()) best = p;
    };
    const bool cleared = screen.clear_count() != clears_seen_;
    const std::uint64_t scrolls = screen.scroll_count() - scrolls_seen_;
    // Erasing first can only win when all the screen's glyphs cost less than
    // the plain diff.
    if ((cleared || scrolls > 0) && 4 + glyph_bytes(screen, size_, caps_) < best.bytes().size()) {
        Painter erased(shadow_, screen, size_, caps_);
        erased.erase_display();
        try_also(erased);
    }
    // Erasing from a cell to the end of the display: from the end of each
    // row's text, or from where the cursor goes.
    const int rows = std::min(size_.rows, SCREEN_ROWS);
    const int columns = std::min(size_.columns, SCREEN_COLUMNS);
    const auto try_erase_below = [&](int row, int column) {
        if (row > rows || column > columns) return;
        Painter probe(shadow_, screen, size_, caps_);
        if (probe.stale_from(row, column) < 2) return;
        probe.erase_below(row, column);
        try_also(probe);
    };
    for (int r = 1; r <= rows; ++r) try_erase_below(r, best.last_wanted_non_blank(r) + 1);
    try_erase_below(screen.cursor_row(), screen.cursor_column());
    if (!cleared && scrolls > 0 && scrolls < static_cast<std::uint64_t>(WINDOW_ROWS)) {
        Painter scrolled(shadow_, screen, size_, caps_);
        if (scrolled.scroll_window(static_cast<int>(scrolls))) try_also(scrolled);
    }

    out += best.bytes();
    shadow_ = best.shadow();
    if (state_cursor && visible && cursor_shown_ != true) out += "\x1b[?25h";
    if (state_cursor) cursor_shown_ = visible;
    scrolls_seen_ = screen.scroll_count();
    clears_seen_ = screen.clear_count();
    return out;
}

std::string Renderer::end_position(const TextScreen& screen) {
    if (!contents_known_) {
        shadow_.cursor_row = 0;
        shadow_.cursor_column = 0;
    }
    Painter p(shadow_, screen, size_, caps_);
    p.place_cursor();
    shadow_.cursor_row = p.shadow().cursor_row;
    shadow_.cursor_column = p.shadow().cursor_column;
    if (contents_known_) shadow_ = p.shadow();
    return p.bytes();
}

}  // namespace velorim
