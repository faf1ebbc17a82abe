// SPDX-License-Identifier: MIT
// How a Painter reaches the screen (its model is in painter.hpp): the
// cheapest cursor move found by a MoveSearch over every way of moving, the
// changed cells written in runs (REP where it is known and shorter), a row's
// end erased where that is no longer than writing blanks.
#include "screen/painter.hpp"

#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>

#include "screen/cp437.hpp"

namespace velorim::painting {

namespace {

// Appends a code's glyph at `out`, which has room for it; the end of it.
char* put_glyph(char* out, std::uint8_t code, const Charset& charset) {
    if (is_ascii(code)) {
        *out = static_cast<char>(code);
        return out + 1;
    }
    const std::string_view glyph = charset.glyph(code);
    return std::copy(glyph.begin(), glyph.end(), out);
}

std::size_t digits(int n) {
    std::size_t d = 1;
    for (; n >= 10; n /= 10) ++d;
    return d;
}

// A control sequence is put together here and appended at once.
class Sequence {
public:
    void number(int n) {
        char* const at = text_.data() + size_;
        size_ = std::to_chars(at, at + NUMBER, n).ptr - text_.data();
    }
    void character(char c) { text_[size_++] = c; }
    void append_to(std::string& out) const { out.append(text_.data(), static_cast<std::size_t>(size_)); }

private:
    // An int in decimal: its digits and a sign.
    static constexpr std::size_t NUMBER = std::numeric_limits<int>::digits10 + 2;
    std::array<char, 2 + NUMBER + 1 + NUMBER + 1> text_{'\x1b', '['};  // CSI, two numbers and two characters
    std::ptrdiff_t size_ = 2;
};

// CSI with one count whose default is 1 (left out when it is 1).
std::size_t csi_count_size(int n) { return n == 1 ? 3 : 3 + digits(n); }
void append_csi_count(std::string& out, int n, char final) {
    Sequence sequence;
    if (n != 1) sequence.number(n);
    sequence.character(final);
    sequence.append_to(out);
}

std::size_t cursor_position_size(int row, int column) {
    std::size_t size = 3;
    if (row != 1 || column != 1) size += digits(row);
    if (column != 1) size += 1 + digits(column);
    return size;
}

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

// The fewest backspaces' worth of columns still sent as backspaces, and the
// fewest rows still sent as line feeds: from here on CUB and CUD are shorter.
constexpr int BACKSPACES_BELOW = 5;
constexpr int LINE_FEEDS_BELOW = 5;

// The search for the cheapest move from a pen's cursor to a cell of its row.
class MoveSearch {
public:
    MoveSearch(const TextScreen::Row& row, const Charset& charset, int row_number, int column)
        : row_(row), charset_(charset), row_number_(row_number), column_(column) {}

    Move best(int from_row, int from_column) {
        best_ = Move{
            Vertical::position, 0, Horizontal::none, 0, 0, -1, cursor_position_size(row_number_, column_)};
        if (from_row == 0) return best_;
        if (row_number_ == from_row) {
            horizontal(Move{Vertical::none}, 0, from_column);
        } else if (row_number_ < from_row) {
            const int up = from_row - row_number_;
            horizontal(Move{Vertical::up, up}, csi_count_size(up), from_column);
            if (up < 2) horizontal(Move{Vertical::reverse_index, 1}, 2, from_column);
        } else {
            const int down = row_number_ - from_row;
            horizontal(Move{Vertical::down, down}, csi_count_size(down), from_column);
            // The target row is on the terminal, so these line feeds never scroll.
            if (down < LINE_FEEDS_BELOW)
                horizontal(Move{Vertical::line_feeds, down}, static_cast<std::size_t>(down), 0);
        }
        return best_;
    }

private:
    // The bytes of the row's cells from..to, or more than `limit` once past it.
    std::size_t rewrite_cost(int from, int to, std::size_t limit) const {
        std::size_t cost = 0;
        for (int c = from; c <= to && cost <= limit; ++c) {
            const std::uint8_t code = shown_code(row_[c - 1].code);
            cost += is_ascii(code) ? 1 : charset_.glyph(code).size();
        }
        return cost;
    }
    void take(Horizontal way, std::size_t size, int columns = 0, int rewrite_from = 0, int rewrite_to = -1) {
        if (step_size_ + size >= best_.size) return;
        best_ = step_;
        best_.horizontal = way;
        best_.columns = columns;
        best_.rewrite_from = rewrite_from;
        best_.rewrite_to = rewrite_to;
        best_.size = step_size_ + size;
    }
    void horizontal(Move step, std::size_t step_size, int from_column) {
        step_ = step;
        step_size_ = step_size;
        const int column = column_;
        if (from_column == column) {
            take(Horizontal::none, 0);
            return;
        }
        take(Horizontal::column_absolute, csi_count_size(column));
        if (column == 1) take(Horizontal::carriage_return, 1);
        // A rewritten cell costs a byte at least: a rewrite of as many cells
        // as the best move has bytes is not counted.
        const auto cells = [](int from, int to) {
            return static_cast<std::size_t>(to) + 1 - static_cast<std::size_t>(from);
        };
        if (column > 1) {
            take(Horizontal::return_then_forward, 1 + csi_count_size(column - 1));
            if (cells(1, column - 1) + 1 + step_size < best_.size) {
                const std::size_t cost = rewrite_cost(1, column - 1, best_.size);
                if (cost + 1 + step_size < best_.size)
                    take(Horizontal::return_then_rewrite, 1 + cost, 0, 1, column - 1);
            }
        }
        if (from_column == 0) return;
        if (column < from_column) {
            const int back = from_column - column;
            if (back < BACKSPACES_BELOW) take(Horizontal::backspaces, static_cast<std::size_t>(back), back);
            take(Horizontal::back, csi_count_size(back), back);
        } else {
            const int forward = column - from_column;
            take(Horizontal::forward, csi_count_size(forward), forward);
            if (cells(from_column, column - 1) + step_size < best_.size) {
                const std::size_t cost = rewrite_cost(from_column, column - 1, best_.size);
                if (cost + step_size < best_.size)
                    take(Horizontal::rewrite, cost, 0, from_column, column - 1);
            }
        }
    }

    const TextScreen::Row& row_;
    const Charset& charset_;
    int row_number_;
    int column_;
    Move best_;
    Move step_;
    std::size_t step_size_ = 0;
};

void append_vertical(std::string& out, const Move& move, int row, int column) {
    switch (move.vertical) {
        case Vertical::none:
            break;
        case Vertical::position:
            append_cursor_position(out, row, column);
            break;
        case Vertical::up:
            append_csi_count(out, move.rows, 'A');
            break;
        case Vertical::reverse_index:
            out += "\x1bM";
            break;
        case Vertical::down:
            append_csi_count(out, move.rows, 'B');
            break;
        case Vertical::line_feeds:
            out.append(static_cast<std::size_t>(move.rows), '\n');
            break;
    }
}

void append_horizontal(std::string& out, const Move& move, int column) {
    switch (move.horizontal) {
        case Horizontal::none:
        case Horizontal::rewrite:
            break;
        case Horizontal::column_absolute:
            append_csi_count(out, column, 'G');
            break;
        case Horizontal::carriage_return:
        case Horizontal::return_then_rewrite:
            out += '\r';
            break;
        case Horizontal::return_then_forward:
            out += '\r';
            append_csi_count(out, column - 1, 'C');
            break;
        case Horizontal::backspaces:
            out.append(static_cast<std::size_t>(move.columns), '\b');
            break;
        case Horizontal::back:
            append_csi_count(out, move.columns, 'D');
            break;
        case Horizontal::forward:
            append_csi_count(out, move.columns, 'C');
            break;
    }
}

// Up to this many unchanged ASCII cells between two changed ones are written
// again as they are: no move over them is shorter.
constexpr int GAP_REWRITTEN = 3;
// The end of a row is erased (EL) only when at least this many of its cells
// are to go blank: below that, spaces are never longer.
constexpr int STALE_FOR_ERASE_LINE = 3;

int clamp_to(int value, int limit) { return std::clamp(value, 1, std::max(1, limit)); }

}  // namespace

PaintTarget paint_target(TerminalSize size, TerminalCapabilities caps, const Charset& charset) {
    return PaintTarget{std::min(size.rows, SCREEN_ROWS), std::min(size.columns, SCREEN_COLUMNS), size, caps,
                       charset};
}

void append_cursor_position(std::string& out, int row, int column) {
    Sequence sequence;
    if (row != 1 || column != 1) sequence.number(row);
    if (column != 1) {
        sequence.character(';');
        sequence.number(column);
    }
    sequence.character('H');
    sequence.append_to(out);
}

void Painter::commit(const Pen& pen) {
    shadow_.glyphs[pen.row - 1] = pen.glyphs;
    shadow_.cursor_row = pen.cursor_row;
    shadow_.cursor_column = pen.cursor_column;
}

void Painter::erase_display() {
    bytes_ += "\x1b[2J";
    for (auto& r : shadow_.glyphs) r.fill(BLANK);
}

void Painter::move_to(Pen& pen, int column) {
    const Move move =
        MoveSearch(source(pen), target_->charset, pen.row, column).best(pen.cursor_row, pen.cursor_column);
    append_vertical(bytes_, move, pen.row, column);
    append_horizontal(bytes_, move, column);
    rewrite(pen, move.rewrite_from, move.rewrite_to);
    pen.cursor_row = pen.row;
    pen.cursor_column = column;
}

// The cells from..to written again as the screen has them, in one append.
void Painter::rewrite(Pen& pen, int from, int to) {
    if (to < from) return;
    // The longest glyph, in UTF-8, is 3 bytes.
    std::array<char, std::size_t{SCREEN_COLUMNS} * 3> text;
    char* end = text.data();
    const TextScreen::Row& want = source(pen);
    for (int c = from; c <= to; ++c) {
        const std::uint8_t code = shown_code(want[c - 1].code);
        end = put_glyph(end, code, target_->charset);
        pen.glyphs[c - 1] = code;
    }
    bytes_.append(text.data(), end);
}

void Painter::write_cells(Pen& pen, int from, int to) {
    const int row = pen.row;
    if (!target_->caps.repeat) {
        rewrite(pen, from, to);
    } else {
        const TextScreen::Row& want = source(pen);
        for (int c = from; c <= to;) {
            const std::uint8_t code = shown_code(want[c - 1].code);
            int run = 1;
            // Only ASCII is repeated: some terminals that have REP repeat
            // nothing else.
            if (is_ascii(code))
                while (c + run <= to && shown_code(want[c + run - 1].code) == code) ++run;
            if (run > 1 && csi_count_size(run - 1) < static_cast<std::size_t>(run - 1)) {
                bytes_ += static_cast<char>(code);
                append_csi_count(bytes_, run - 1, 'b');
                std::fill_n(pen.glyphs.begin() + (c - 1), run, code);
            } else {
                rewrite(pen, c, c + run - 1);
            }
            c += run;
        }
    }
    pen.cursor_row = row;
    // After the terminal's last column the cursor may stand there or wait to
    // wrap, depending on the terminal: only an absolute column is safe then.
    pen.cursor_column = to >= target_->size.columns ? 0 : to + 1;
}

// The cells that differ are found once, in a pass without branches, and
// the runs of equal cells between them skipped with memchr. Painting a run
// changes no cell after it, so the flags ahead stay true. Painting stops
// once the bytes, less `uncounted` of them, pass the limit: that way lost.
void Painter::paint_span(Pen& pen, int from, int to, std::size_t uncounted) {
    if (to < from) return;
    const TextScreen::Row& want = source(pen);
    std::array<std::uint8_t, SCREEN_COLUMNS + 1> differs;  // by column, from..to only
    for (int c = from; c <= to; ++c)
        differs[c] = static_cast<std::uint8_t>(pen.glyphs[c - 1] != shown_code(want[c - 1].code));
    // The first column from c on whose flag is `flag`, or to + 1.
    const auto first_with = [&](int c, std::uint8_t flag) {
        if (c > to) return to + 1;
        if (differs[c] == flag) return c;
        const auto rest = static_cast<std::size_t>(to) - static_cast<std::size_t>(c) + 1;
        const void* found = std::memchr(&differs[c], flag, rest);
        return found == nullptr ? to + 1
                                : static_cast<int>(static_cast<const std::uint8_t*>(found) - differs.data());
    };
    const auto differing_from = [&](int c) { return first_with(c, 1); };
    for (int c = differing_from(from); c <= to;) {
        int end = c;
        for (;;) {
            end = first_with(end + 1, 0) - 1;
            int next = end + 1;
            const int gap_end = end + GAP_REWRITTEN + 1;
            while (next <= to && next <= gap_end && differs[next] == 0 && is_ascii(pen.glyphs[next - 1]))
                ++next;
            if (next > to || next > gap_end || differs[next] == 0) break;
            end = next;
        }
        move_to(pen, c);
        write_cells(pen, c, end);
        if (bytes_.size() - uncounted > limit_) return;
        c = differing_from(end + 1);
    }
}

// Every cell after written_to is blank on the screen.
int Painter::last_wanted_non_blank(int row) const {
    for (int c = std::min(target_->columns, screen_.written_to(row)); c >= 1; --c)
        if (!shows_blank(wanted(row, c))) return c;
    return 0;
}

// Where the erase of a row's end starts: at any cell from the one after the
// last glyph up to the first stale one, so where the cursor is to stand, if
// it is there; else right after the last glyph.
int Painter::erase_line_from(const Pen& erased, int last) const {
    const int row = erased.row;
    int from = last + 1;
    if (screen_.cursor_row() == row)
        while (from < screen_.cursor_column() && from < target_->columns && erased.glyphs[from - 1] == BLANK)
            ++from;
    if (from != screen_.cursor_column() || screen_.cursor_row() != row) from = last + 1;
    return from;
}

// Whether the cells from..to of a row already show what the screen holds:
// a whole-row comparison without branches, cheaper than finding the first
// difference cell by cell.
bool Painter::shows_already(int row, int from, int to) const {
    const auto& shown = shadow_.glyphs[row - 1];
    const TextScreen::Row& want = screen_.row(row);
    // Bytes throughout, so that the compiler compares 16 cells at a time.
    std::uint8_t differ = 0;
    for (int c = from; c <= to; ++c)
        differ |= static_cast<std::uint8_t>(shown[c - 1] ^ shown_code(want[c - 1].code));
    return differ == 0;
}

// The changed cells of a row are painted one by one, or, when its end must
// become blank, up to its last glyph and then erased to the end of the line
// (EL), whichever is shorter (EL when they are as long).
void Painter::paint_row(int row, Span span) {
    Pen plain = pen(row);
    // Every cell past the row's last glyph that still shows one is stale; the
    // EL way needs enough of them to have a chance.
    int last = 0;
    int stale = 0;
    if (span.to - span.from + 1 >= STALE_FOR_ERASE_LINE) {
        last = last_wanted_non_blank(row);
        std::uint8_t found = 0;  // at most a row's columns
        for (int c = std::max(span.from, last + 1); c <= span.to; ++c)
            found += static_cast<std::uint8_t>(plain.glyphs[c - 1] != BLANK);
        stale = found;
    }
    const std::size_t start = bytes_.size();
    paint_span(plain, span.from, span.to);
    if (stale < STALE_FOR_ERASE_LINE) {
        commit(plain);
        return;
    }
    const std::size_t middle = bytes_.size();
    Pen erased = pen(row);
    // Counted alone: the plain way's bytes before it are dropped if it wins.
    paint_span(erased, span.from, std::min(span.to, last), middle - start);
    const int from = erase_line_from(erased, last);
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
    for (int r = first; r <= std::min(last, target_->rows); ++r) {
        const Span& span = changed[r - 1];
        if (span.empty() || span.from > target_->columns) continue;
        const Span shown{span.from, std::min(span.to, target_->columns)};
        if (shows_already(r, shown.from, shown.to)) continue;
        // A row that differs costs a byte at least.
        if (bytes_.size() >= limit_) given_up_ = true;
        if (gave_up()) return false;
        paint_row(r, shown);
        if (gave_up()) return false;
    }
    return true;
}

// The cursor does not move with the erase, and nothing outside the drawn
// part ever shows a glyph.
void Painter::erase_below(int row, int column, const Span& changed) {
    Pen pen_on_row = pen(row);
    paint_span(pen_on_row, changed.from, std::min(changed.to, column - 1));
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
    const int window = std::min(WINDOW_ROWS, target_->rows);
    if (count <= 0 || count >= window) return false;
    const int terminal_rows = target_->size.rows;
    const bool below_blank =
        terminal_rows <= WINDOW_ROWS ||
        std::all_of(shadow_.glyphs[WINDOW_ROWS].begin(), shadow_.glyphs[WINDOW_ROWS].end(),
                    [](std::uint8_t g) { return g == BLANK; });
    if (target_->caps.scroll_up && below_blank) {
        append_csi_count(bytes_, count, 'S');
    } else if (target_->caps.scroll_up) {
        bytes_ += "\x1b[1;24r";
        append_csi_count(bytes_, count, 'S');
        bytes_ += "\x1b[r";
        shadow_.cursor_row = 1;
        shadow_.cursor_column = 1;
    } else if (terminal_rows <= WINDOW_ROWS) {
        // Every row the terminal has belongs to the window: a line feed on its
        // last row scrolls just those.
        Pen last_row = pen(terminal_rows);
        move_to(last_row, 1);
        commit(last_row);
        bytes_.append(static_cast<std::size_t>(count), '\n');
        shadow_.cursor_row = terminal_rows;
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

// Any column will do: the cursor is moved down to the terminal's last row,
// by line feeds where they are short.
void Painter::down_to_last_row(Pen& pen) {
    const int down = SCREEN_ROWS - pen.cursor_row;
    if (pen.cursor_row == 0 || down >= LINE_FEEDS_BELOW) {
        move_to(pen, 1);
    } else if (down > 0) {
        bytes_.append(static_cast<std::size_t>(down), '\n');
        pen.cursor_row = SCREEN_ROWS;
        pen.cursor_column = 0;
    }
}

// Each line feed scrolls the whole display by one row, the one written on
// row 25 with it; the last row that scrolls in is painted afterwards with
// the others, from a known column. A tty's ONLCR may move the cursor to the
// first column with a line feed: after one its column counts as unknown.
bool Painter::scroll_through_last_row(int count) {
    const auto blank = [](const auto& glyphs) {
        return std::all_of(glyphs.begin(), glyphs.end(), [](std::uint8_t g) { return g == BLANK; });
    };
    if (!target_->caps.line_feed_scrolls || target_->size.rows != SCREEN_ROWS || count <= 0 ||
        count >= WINDOW_ROWS || !blank(shadow_.glyphs[SCREEN_ROWS - 1]) ||
        last_wanted_non_blank(SCREEN_ROWS) != 0)
        return false;
    for (int i = 1; i <= count; ++i) {
        Pen last_row = pen(SCREEN_ROWS);
        if (i < count) {
            last_row.source = WINDOW_ROWS - count + i;
            paint_span(last_row, 1, std::min(target_->columns, screen_.written_to(last_row.source)));
            if (gave_up()) return false;
        }
        down_to_last_row(last_row);
        commit(last_row);
        bytes_ += '\n';
        auto& g = shadow_.glyphs;
        std::move(g.begin() + 1, g.end(), g.begin());
        g.back().fill(BLANK);
        shadow_.cursor_column = 0;
    }
    return true;
}

void Painter::place_cursor() {
    Pen cursor = pen(clamp_to(screen_.cursor_row(), target_->size.rows));
    move_to(cursor, clamp_to(screen_.cursor_column(), target_->size.columns));
    commit(cursor);
}

}  // namespace velorim::painting
