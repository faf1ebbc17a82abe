// SPDX-License-Identifier: MIT
// The renderer's diff. A Painter appends to a byte buffer the bytes of one
// way of reaching the screen and keeps the shadow that way leaves. It paints
// only the cells the screen logged as written since the last render (every
// other cell already shows what the screen holds). Without a scroll or a
// clear since the last render the plain diff is all there is; after one,
// render() lets a few ways try (plain diff, scroll first, erase first), each
// on a copy of the shadow, and keeps the shortest.
//
// Cursor moves are chosen by building every candidate and keeping the
// shortest: CUP; or, when the row is known, a vertical step (CUU, RI, CUD,
// line feeds) followed by a horizontal one (CR, BS, CUB, CUF, CHA, or
// rewriting the cells in between). A line feed is only sent where it cannot
// scroll and where a carriage return added by the tty (ONLCR) does no harm:
// the column counts as unknown after it.
#include "screen/renderer.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>

#include "screen/cp437.hpp"

namespace velorim {

namespace {

// Big enough for any frame: every cell written as a 3-byte glyph, each
// behind a cursor move, with the prefix of a full redraw.
constexpr std::size_t FRAME_BYTES = std::size_t{SCREEN_ROWS} * SCREEN_COLUMNS * 12;

// Codes 20h to 7Eh are their ASCII characters.
constexpr bool is_ascii(std::uint8_t code) { return code >= 0x20 && code < 0x7F; }

// A glyph in the terminal's character set: UTF-8 when there is none. ASCII is
// the same in every set.
std::string_view glyph_in(const Charset* charset, std::uint8_t code) {
    return charset != nullptr ? charset->glyph(code) : glyph_utf8(code);
}

void append_glyph(std::string& out, std::uint8_t code, const Charset* charset) {
    if (is_ascii(code)) {
        out += static_cast<char>(code);
    } else {
        out += glyph_in(charset, code);
    }
}

std::size_t glyph_size(std::uint8_t code, const Charset* charset) {
    return is_ascii(code) ? 1 : glyph_in(charset, code).size();
}

// Code 0 and the space both show as a blank cell.
bool shows_blank(std::uint8_t code) { return shown_code(code) == BLANK; }

std::size_t digits(int n) {
    std::size_t d = 1;
    for (; n >= 10; n /= 10) ++d;
    return d;
}

void append_number(std::string& out, int n) {
    char text[12];
    const auto end = std::to_chars(std::begin(text), std::end(text), n).ptr;
    out.append(text, end);
}

// CSI with one count whose default is 1 (left out when it is 1).
std::size_t csi_count_size(int n) { return n == 1 ? 3 : 3 + digits(n); }
void append_csi_count(std::string& out, int n, char final) {
    out += "\x1b[";
    if (n != 1) append_number(out, n);
    out += final;
}

std::size_t cursor_position_size(int row, int column) {
    std::size_t size = 3;
    if (row != 1 || column != 1) size += digits(row);
    if (column != 1) size += 1 + digits(column);
    return size;
}
void append_cursor_position(std::string& out, int row, int column) {
    out += "\x1b[";
    if (row != 1 || column != 1) append_number(out, row);
    if (column != 1) {
        out += ';';
        append_number(out, column);
    }
    out += 'H';
}

// The columns of a row that changed: none when `to` < `from`.
struct Span {
    int from = SCREEN_COLUMNS + 1;
    int to = 0;
    bool empty() const { return to < from; }
    void add(int first, int last) {
        from = std::min(from, first);
        to = std::max(to, last);
    }
};

constexpr Span WHOLE_ROW{1, SCREEN_COLUMNS};

using RowSpans = std::array<Span, SCREEN_ROWS>;

// What changed since the last render, row by row: against the shadow as it
// stands, and against the shadow with its window scrolled as the screen's was.
struct FrameChanges {
    RowSpans rows;
    RowSpans scrolled;
};

// A cursor move: a vertical step, then a horizontal one, then (when
// rewrite_from <= rewrite_to) the cells from there to rewrite_to of the
// target row written again as they are. Moves are compared by their size and
// only the one kept is written out.
enum class Vertical : std::uint8_t { none, position, up, reverse_index, down, line_feeds };
enum class Horizontal : std::uint8_t {
    none,
    column_absolute,
    carriage_return,
    return_then_forward,
    return_then_rewrite,
    backspaces,
    back,
    forward,
    rewrite,
};

struct Move {
    Vertical vertical = Vertical::position;
    int rows = 0;
    Horizontal horizontal = Horizontal::none;
    int columns = 0;
    int rewrite_from = 0;
    int rewrite_to = -1;
    std::size_t size = 0;  // all its bytes, the rewritten cells included
};

// Where one way of painting a row stands: the glyphs it has shown on that
// row and the terminal's cursor. Two ways are tried on two pens.
struct Pen {
    int row = 0;
    std::array<std::uint8_t, SCREEN_COLUMNS> glyphs{};
    int cursor_row = 0;
    int cursor_column = 0;
};

class Painter {
public:
    Painter(TerminalShadow& shadow, std::string& bytes, const TextScreen& screen, TerminalSize size,
            TerminalCapabilities caps)
        : shadow_(shadow),
          bytes_(bytes),
          screen_(&screen),
          rows_(std::min(size.rows, SCREEN_ROWS)),
          columns_(std::min(size.columns, SCREEN_COLUMNS)),
          terminal_rows_(size.rows),
          terminal_columns_(size.columns),
          caps_(caps) {}

    // Painting stops once the bytes are longer than this: that way has lost.
    void give_up_beyond(std::size_t limit) { limit_ = limit; }
    bool gave_up() const { return bytes_.size() > limit_; }

    void erase_display() {
        bytes_ += "\x1b[2J";
        for (auto& r : shadow_.glyphs) r.fill(BLANK);
    }
    void erase_below(int row, int column, const RowSpans& changed);
    bool scroll_window(int count);
    // Paints the changed cells of rows first to last; false when it gave up.
    bool paint_rows(const RowSpans& changed, int first, int last);
    // The cells from (row, column) on that show a glyph the screen wants
    // blank, on the rows that changed.
    int stale_from(int row, int column, const RowSpans& changed) const;
    void place_cursor();

private:
    std::uint8_t wanted(int row, int column) const { return shown_code(screen_->cell(row, column).code); }
    Pen pen(int row) const {
        return Pen{row, shadow_.glyphs[row - 1], shadow_.cursor_row, shadow_.cursor_column};
    }
    void commit(const Pen& pen) {
        shadow_.glyphs[pen.row - 1] = pen.glyphs;
        shadow_.cursor_row = pen.cursor_row;
        shadow_.cursor_column = pen.cursor_column;
    }
    int last_wanted_non_blank(int row) const;
    void paint_row(int row, Span span);
    void paint_span(Pen& pen, int from, int to);
    void write_cells(Pen& pen, int from, int to);
    void move_to(Pen& pen, int column);
    Move best_move(const Pen& pen, int column) const;
    void consider_horizontal(Move& best, Move step, std::size_t step_size, int from_column, int row,
                             int column) const;
    std::size_t rewrite_cost(int row, int from, int to, std::size_t limit) const;

    TerminalShadow& shadow_;
    std::string& bytes_;
    const TextScreen* screen_;
    int rows_;     // rows of the screen that the terminal shows
    int columns_;  // columns of the screen that the terminal shows
    int terminal_rows_;
    int terminal_columns_;
    TerminalCapabilities caps_;
    std::size_t limit_ = std::string::npos;
};

std::size_t Painter::rewrite_cost(int row, int from, int to, std::size_t limit) const {
    std::size_t cost = 0;
    for (int c = from; c <= to && cost <= limit; ++c) cost += glyph_size(wanted(row, c), caps_.charset);
    return cost;
}

void Painter::consider_horizontal(Move& best, Move step, std::size_t step_size, int from_column, int row,
                                  int column) const {
    const auto take = [&](Horizontal horizontal, std::size_t size, int columns = 0, int rewrite_from = 0,
                          int rewrite_to = -1) {
        if (step_size + size >= best.size) return;
        best = step;
        best.horizontal = horizontal;
        best.columns = columns;
        best.rewrite_from = rewrite_from;
        best.rewrite_to = rewrite_to;
        best.size = step_size + size;
    };
    if (from_column == column) {
        take(Horizontal::none, 0);
        return;
    }
    take(Horizontal::column_absolute, csi_count_size(column));
    if (column == 1) take(Horizontal::carriage_return, 1);
    if (column > 1) {
        take(Horizontal::return_then_forward, 1 + csi_count_size(column - 1));
        const std::size_t cost = rewrite_cost(row, 1, column - 1, best.size);
        if (cost + 1 + step_size < best.size)
            take(Horizontal::return_then_rewrite, 1 + cost, 0, 1, column - 1);
    }
    if (from_column == 0) return;
    if (column < from_column) {
        const int back = from_column - column;
        if (back < 5) take(Horizontal::backspaces, static_cast<std::size_t>(back), back);
        take(Horizontal::back, csi_count_size(back), back);
    } else {
        const int forward = column - from_column;
        take(Horizontal::forward, csi_count_size(forward), forward);
        const std::size_t cost = rewrite_cost(row, from_column, column - 1, best.size);
        if (cost + step_size < best.size) take(Horizontal::rewrite, cost, 0, from_column, column - 1);
    }
}

// The cheapest move from the pen's cursor to (pen.row, column).
Move Painter::best_move(const Pen& pen, int column) const {
    const int row = pen.row;
    Move best{Vertical::position, 0, Horizontal::none, 0, 0, -1, cursor_position_size(row, column)};
    const int from_row = pen.cursor_row;
    if (from_row == 0) return best;
    const int from_column = pen.cursor_column;
    if (row == from_row) {
        consider_horizontal(best, Move{Vertical::none}, 0, from_column, row, column);
    } else if (row < from_row) {
        const int up = from_row - row;
        consider_horizontal(best, Move{Vertical::up, up}, csi_count_size(up), from_column, row, column);
        if (up < 2) consider_horizontal(best, Move{Vertical::reverse_index, 1}, 2, from_column, row, column);
    } else {
        const int down = row - from_row;
        consider_horizontal(best, Move{Vertical::down, down}, csi_count_size(down), from_column, row, column);
        // The target row is on the terminal, so these line feeds never scroll.
        if (down < 5)
            consider_horizontal(best, Move{Vertical::line_feeds, down}, static_cast<std::size_t>(down), 0,
                                row, column);
    }
    return best;
}

void Painter::move_to(Pen& pen, int column) {
    const Move move = best_move(pen, column);
    switch (move.vertical) {
        case Vertical::none:
            break;
        case Vertical::position:
            append_cursor_position(bytes_, pen.row, column);
            break;
        case Vertical::up:
            append_csi_count(bytes_, move.rows, 'A');
            break;
        case Vertical::reverse_index:
            bytes_ += "\x1bM";
            break;
        case Vertical::down:
            append_csi_count(bytes_, move.rows, 'B');
            break;
        case Vertical::line_feeds:
            for (int i = 0; i < move.rows; ++i) bytes_ += '\n';
            break;
    }
    switch (move.horizontal) {
        case Horizontal::none:
        case Horizontal::rewrite:
            break;
        case Horizontal::column_absolute:
            append_csi_count(bytes_, column, 'G');
            break;
        case Horizontal::carriage_return:
        case Horizontal::return_then_rewrite:
            bytes_ += '\r';
            break;
        case Horizontal::return_then_forward:
            bytes_ += '\r';
            append_csi_count(bytes_, column - 1, 'C');
            break;
        case Horizontal::backspaces:
            for (int i = 0; i < move.columns; ++i) bytes_ += '\b';
            break;
        case Horizontal::back:
            append_csi_count(bytes_, move.columns, 'D');
            break;
        case Horizontal::forward:
            append_csi_count(bytes_, move.columns, 'C');
            break;
    }
    for (int c = move.rewrite_from; c <= move.rewrite_to; ++c) {
        append_glyph(bytes_, wanted(pen.row, c), caps_.charset);
        pen.glyphs[c - 1] = wanted(pen.row, c);
    }
    pen.cursor_row = pen.row;
    pen.cursor_column = column;
}

void Painter::write_cells(Pen& pen, int from, int to) {
    const int row = pen.row;
    const TextScreen::Row& want = screen_->row(row);
    int c = from;
    while (c <= to) {
        const std::uint8_t code = shown_code(want[c - 1].code);
        int run = 1;
        // Only ASCII is repeated: some terminals that have REP repeat
        // nothing else.
        if (caps_.repeat && is_ascii(code))
            while (c + run <= to && shown_code(want[c + run - 1].code) == code) ++run;
        append_glyph(bytes_, code, caps_.charset);
        if (run > 1) {
            if (csi_count_size(run - 1) < static_cast<std::size_t>(run - 1)) {
                append_csi_count(bytes_, run - 1, 'b');
            } else {
                bytes_.append(static_cast<std::size_t>(run - 1), static_cast<char>(code));
            }
        }
        pen.glyphs[c - 1] = code;
        if (run > 1) std::fill_n(pen.glyphs.begin() + c, run - 1, code);
        c += run;
    }
    pen.cursor_row = row;
    // After the terminal's last column the cursor may stand there or wait to
    // wrap, depending on the terminal: only an absolute column is safe then.
    pen.cursor_column = to >= terminal_columns_ ? 0 : to + 1;
}

void Painter::paint_span(Pen& pen, int from, int to) {
    const TextScreen::Row& want = screen_->row(pen.row);
    const auto differs = [&](int c) { return pen.glyphs[c - 1] != shown_code(want[c - 1].code); };
    int c = from;
    for (;;) {
        while (c <= to && !differs(c)) ++c;
        if (c > to) return;
        int end = c;
        for (;;) {
            while (end < to && differs(end + 1)) ++end;
            // A gap of up to 3 ASCII cells is written again as it is: no
            // move over it is shorter.
            int next = end + 1;
            while (next <= to && next <= end + 4 && !differs(next) && is_ascii(pen.glyphs[next - 1])) ++next;
            if (next > to || next > end + 4 || !differs(next)) break;
            end = next;
        }
        move_to(pen, c);
        write_cells(pen, c, end);
        c = end + 1;
    }
}

int Painter::last_wanted_non_blank(int row) const {
    for (int c = columns_; c >= 1; --c)
        if (!shows_blank(wanted(row, c))) return c;
    return 0;
}

// The changed cells of a row are painted one by one, or, when its end must
// become blank, up to its last glyph and then erased to the end of the line
// (EL), whichever is shorter (EL when they are as long).
void Painter::paint_row(int row, Span span) {
    Pen plain = pen(row);
    const auto stale_after = [&](int column) {
        int stale = 0;
        for (int c = std::max(span.from, column + 1); c <= span.to; ++c)
            stale += plain.glyphs[c - 1] != BLANK && shows_blank(wanted(row, c));
        return stale;
    };
    // Every cell that is to go blank and is not counts as stale; the EL way
    // needs at least 3 of them at the row's end to have a chance.
    int last = 0;
    const bool try_erase = stale_after(0) >= 3 && stale_after(last = last_wanted_non_blank(row)) >= 3;
    const std::size_t start = bytes_.size();
    paint_span(plain, span.from, span.to);
    if (!try_erase) {
        commit(plain);
        return;
    }
    const std::size_t middle = bytes_.size();
    Pen erased = pen(row);
    paint_span(erased, span.from, std::min(span.to, last));
    // The erase may start at any cell from the one after the last glyph up to
    // the first stale one: where the cursor is to stand, if it is there.
    int from = last + 1;
    if (screen_->cursor_row() == row)
        while (from < screen_->cursor_column() && from < columns_ && erased.glyphs[from - 1] == BLANK) ++from;
    if (from != screen_->cursor_column() || screen_->cursor_row() != row) from = last + 1;
    move_to(erased, from);
    bytes_ += "\x1b[K";
    std::fill(erased.glyphs.begin() + (from - 1), erased.glyphs.end(), BLANK);
    if (bytes_.size() - middle <= middle - start) {
        bytes_.erase(start, middle - start);
        commit(erased);
    } else {
        bytes_.resize(middle);
        commit(plain);
    }
}

bool Painter::paint_rows(const RowSpans& changed, int first, int last) {
    for (int r = first; r <= std::min(last, rows_); ++r) {
        const Span& span = changed[r - 1];
        if (span.empty() || span.from > columns_) continue;
        paint_row(r, Span{span.from, std::min(span.to, columns_)});
        if (gave_up()) return false;
    }
    return true;
}

int Painter::stale_from(int row, int column, const RowSpans& changed) const {
    int stale = 0;
    for (int r = row; r <= rows_; ++r) {
        const Span& span = changed[r - 1];
        for (int c = std::max(span.from, r == row ? column : 1); c <= std::min(span.to, columns_); ++c)
            stale += shows_blank(wanted(r, c)) && shadow_.glyphs[r - 1][c - 1] != BLANK;
    }
    return stale;
}

// The rows above (row, column) and the row's cells before it are brought up
// to date, then the display is erased from there to its end (ED 0): the
// cursor does not move and nothing outside the drawn part ever shows a glyph.
void Painter::erase_below(int row, int column, const RowSpans& changed) {
    if (!paint_rows(changed, 1, row - 1)) return;
    Pen pen_on_row = pen(row);
    const Span& span = changed[row - 1];
    paint_span(pen_on_row, span.from, std::min(span.to, column - 1));
    move_to(pen_on_row, column);
    commit(pen_on_row);
    bytes_ += "\x1b[J";
    for (int r = row; r <= SCREEN_ROWS; ++r)
        std::fill(shadow_.glyphs[r - 1].begin() + (r == row ? column - 1 : 0), shadow_.glyphs[r - 1].end(),
                  BLANK);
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
        append_csi_count(bytes_, count, 'S');
    } else if (caps_.scroll_up) {
        bytes_ += "\x1b[1;24r";
        append_csi_count(bytes_, count, 'S');
        bytes_ += "\x1b[r";
        shadow_.cursor_row = 1;
        shadow_.cursor_column = 1;
    } else if (terminal_rows_ <= WINDOW_ROWS) {
        // Every row the terminal has belongs to the window: a line feed on its
        // last row scrolls just those.
        Pen last_row = pen(terminal_rows_);
        move_to(last_row, 1);
        commit(last_row);
        bytes_.append(static_cast<std::size_t>(count), '\n');
        shadow_.cursor_row = terminal_rows_;
        shadow_.cursor_column = 1;
    } else {
        bytes_ += "\x1b[1;24r";
        append_cursor_position(bytes_, WINDOW_ROWS, 1);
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
    Pen cursor = pen(clamp_to(screen_->cursor_row(), terminal_rows_));
    move_to(cursor, clamp_to(screen_->cursor_column(), terminal_columns_));
    commit(cursor);
}

TerminalSize sane(TerminalSize size) { return {std::max(1, size.rows), std::max(1, size.columns)}; }

// The changes the screen logged from change `seen` on, as spans of each row.
// When the log no longer reaches back that far, every row counts as changed.
FrameChanges changes_since(const TextScreen& screen, std::uint64_t seen, int shown_rows) {
    FrameChanges changes;
    const std::uint64_t count = screen.change_count();
    if (seen == count) return changes;
    if (seen > count || screen.change(seen) == nullptr) {
        changes.rows.fill(WHOLE_ROW);
        changes.scrolled.fill(WHOLE_ROW);
        return changes;
    }
    // A window row scrolled in from below the rows the terminal shows was
    // never drawn.
    const int view = std::min(WINDOW_ROWS, shown_rows);
    for (std::uint64_t n = seen; n < count; ++n) {
        const ScreenChange& change = *screen.change(n);
        switch (change.kind) {
            case ScreenChange::Kind::cells:
                changes.rows[change.row - 1].add(change.from, change.to);
                changes.scrolled[change.row - 1].add(change.from, change.to);
                break;
            case ScreenChange::Kind::scroll:
                std::fill(changes.rows.begin(), changes.rows.begin() + WINDOW_ROWS, WHOLE_ROW);
                for (int r = 1; r <= WINDOW_ROWS; ++r)
                    changes.scrolled[r - 1] =
                        r >= view ? (r == WINDOW_ROWS && view == WINDOW_ROWS ? Span{} : WHOLE_ROW)
                                  : changes.scrolled[r];
                break;
            case ScreenChange::Kind::clear:
                changes.rows.fill(WHOLE_ROW);
                changes.scrolled.fill(WHOLE_ROW);
                break;
        }
    }
    return changes;
}

// Per row of the part the terminal shows: the bytes of its glyphs that are
// not blank, and its last such glyph's column (0 for none).
struct RowGlyphs {
    std::array<std::size_t, SCREEN_ROWS + 1> bytes_from{};  // rows r to the last, r from 1
    std::array<int, SCREEN_ROWS> last{};
};

RowGlyphs row_glyphs(const TextScreen& screen, int rows, int columns, const RowSpans& where,
                     const Charset* charset) {
    RowGlyphs g;
    for (int r = rows; r >= 1; --r) {
        std::size_t bytes = 0;
        for (int c = where[r - 1].from; c <= std::min(columns, where[r - 1].to); ++c) {
            const std::uint8_t code = screen.cell(r, c).code;
            if (shows_blank(code)) continue;
            bytes += glyph_size(code, charset);
            g.last[r - 1] = c;
        }
        g.bytes_from[r - 1] = g.bytes_from[r] + bytes;
    }
    return g;
}

}  // namespace

Renderer::Renderer(TerminalSize size, TerminalCapabilities caps) : size_(sane(size)), caps_(caps) {
    out_.reserve(FRAME_BYTES);
    for (Candidate& c : candidates_) c.bytes.reserve(FRAME_BYTES);
}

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
void Renderer::full_redraw_prefix() {
    for (auto& r : shadow_.glyphs) r.fill(BLANK);
    shadow_.cursor_row = 1;
    shadow_.cursor_column = 1;
    contents_known_ = true;
    out_ += "\x1b[m\x1b[r\x1b[2J";
}

const std::string& Renderer::render(const TextScreen& screen) {
    return draw(screen, CursorVisibility::stated);
}

const std::string& Renderer::render_last(const TextScreen& screen) {
    return draw(screen, CursorVisibility::left_alone);
}

const std::string& Renderer::draw(const TextScreen& screen, CursorVisibility visibility) {
    out_.clear();
    const bool redrawn = !contents_known_;
    if (redrawn) full_redraw_prefix();
    const bool stated = visibility == CursorVisibility::stated;
    const bool visible = screen.cursor_visible();
    if (stated && !visible && cursor_shown_ != false) out_ += "\x1b[?25l";

    const int rows = std::min(size_.rows, SCREEN_ROWS);
    const int columns = std::min(size_.columns, SCREEN_COLUMNS);
    const FrameChanges changes =
        changes_since(screen, redrawn ? screen.change_count() + 1 : changes_seen_, rows);
    const bool cleared = screen.clear_count() != clears_seen_;
    // Where the screen may show a glyph: it is blank everywhere else.
    RowSpans glyph_rows;
    for (int r = 1; r <= SCREEN_ROWS; ++r) glyph_rows[r - 1] = Span{1, screen.written_to(r)};
    const std::uint64_t scrolls = screen.scroll_count() - scrolls_seen_;

    if (redrawn || (!cleared && scrolls == 0)) {
        // The plain diff alone: on a blank terminal nothing else can be
        // shorter, and without a scroll or a clear nothing else is tried.
        Painter p(shadow_, out_, screen, size_, caps_);
        // On a blank terminal only the cells that may show a glyph are looked at.
        p.paint_rows(redrawn ? glyph_rows : changes.rows, 1, rows);
        // Hidden or not, the terminal's cursor follows the screen's: screen
        // readers and terminals that ignore the hiding still track it.
        p.place_cursor();
    } else {
        Candidate* best = nullptr;
        Candidate* trial = &candidates_[0];
        const auto start = [&](int rank) {
            trial->shadow = shadow_;
            trial->bytes.clear();
            trial->rank = rank;
            Painter p(trial->shadow, trial->bytes, screen, size_, caps_);
            if (best != nullptr) p.give_up_beyond(best->bytes.size());
            return p;
        };
        const auto beats_best = [&](std::size_t size, int rank) {
            return best == nullptr || size < best->bytes.size() ||
                   (size == best->bytes.size() && rank < best->rank);
        };
        const auto keep_if_best = [&](Painter& p) {
            if (p.gave_up()) return;
            p.place_cursor();
            if (!beats_best(trial->bytes.size(), trial->rank)) return;
            best = trial;
            trial = trial == &candidates_[0] ? &candidates_[1] : &candidates_[0];
        };
        constexpr int PLAIN = 0, ERASED = 1, ERASED_BELOW_ROW = 2, ERASED_BELOW_CURSOR = 27, SCROLLED = 28;

        const RowGlyphs glyphs = row_glyphs(screen, rows, columns, glyph_rows, caps_.charset);
        // Erasing first: the whole display, then every glyph written. Tried
        // first after a clear, where it is often the shortest, so that the
        // others give up early.
        const auto try_erase_display = [&] {
            if (!beats_best(4 + glyphs.bytes_from[0], ERASED)) return;
            Painter p = start(ERASED);
            p.erase_display();
            p.paint_rows(glyph_rows, 1, rows);
            keep_if_best(p);
        };
        if (cleared) try_erase_display();
        if (!cleared && scrolls < static_cast<std::uint64_t>(WINDOW_ROWS)) {
            Painter p = start(SCROLLED);
            if (p.scroll_window(static_cast<int>(scrolls))) {
                p.paint_rows(changes.scrolled, 1, rows);
                keep_if_best(p);
            }
        }
        // The plain diff, noting its length before each row: a way that
        // paints the rows above a row as it does is at least that long.
        std::array<std::size_t, SCREEN_ROWS + 1> plain_before{};
        {
            Painter p = start(PLAIN);
            int r = 1;
            for (; r <= rows; ++r) {
                plain_before[r - 1] = trial->bytes.size();
                if (!p.paint_rows(changes.rows, r, r)) break;
            }
            for (; r <= rows + 1; ++r) plain_before[r - 1] = trial->bytes.size();
            keep_if_best(p);
        }
        if (!cleared) try_erase_display();
        // Erasing from a cell to the end of the display: from the end of a
        // changed row's text, or from where the cursor goes.
        const auto try_erase_below = [&](int row, int column, int rank) {
            if (row > rows || column > columns) return;
            std::size_t at_least = plain_before[row - 1] + 3 + glyphs.bytes_from[row];
            for (int c = column; c <= columns; ++c)
                if (!shows_blank(screen.cell(row, c).code))
                    at_least += glyph_size(screen.cell(row, c).code, caps_.charset);
            if (!beats_best(at_least, rank)) return;
            Painter p = start(rank);
            if (p.stale_from(row, column, changes.rows) < 2) return;
            p.erase_below(row, column, changes.rows);
            if (p.gave_up()) return;
            RowSpans below = glyph_rows;
            below[row - 1] = Span{column, SCREEN_COLUMNS};
            p.paint_rows(below, row, rows);
            keep_if_best(p);
        };
        for (int r = 1; r <= rows; ++r)
            if (!changes.rows[r - 1].empty())
                try_erase_below(r, glyphs.last[r - 1] + 1, ERASED_BELOW_ROW + r - 1);
        try_erase_below(screen.cursor_row(), screen.cursor_column(), ERASED_BELOW_CURSOR);

        out_ += best->bytes;
        shadow_ = best->shadow;
    }

    if (stated && visible && cursor_shown_ != true) out_ += "\x1b[?25h";
    if (stated) cursor_shown_ = visible;
    scrolls_seen_ = screen.scroll_count();
    clears_seen_ = screen.clear_count();
    changes_seen_ = screen.change_count();
    return out_;
}

const std::string& Renderer::end_position(const TextScreen& screen) {
    out_.clear();
    append_end_position(screen);
    return out_;
}

const std::string& Renderer::final_frame(const TextScreen& screen) {
    draw(screen, CursorVisibility::left_alone);
    append_end_position(screen);
    return out_;
}

void Renderer::append_end_position(const TextScreen& screen) {
    if (!contents_known_) {
        shadow_.cursor_row = 0;
        shadow_.cursor_column = 0;
    }
    TerminalShadow& moved = candidates_[0].shadow;
    moved = shadow_;
    Painter p(moved, out_, screen, size_, caps_);
    p.place_cursor();
    shadow_.cursor_row = moved.cursor_row;
    shadow_.cursor_column = moved.cursor_column;
    if (contents_known_) shadow_ = moved;
}

}  // namespace velorim
