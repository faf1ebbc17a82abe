// SPDX-License-Identifier: MIT
// The renderer's frames. Without a scroll or a clear since the last render
// the plain diff is all there is: one Painter paints the changed cells on the
// shadow itself. After a scroll, a FrameSearch lets a few ways try, each on a
// trial shadow, and keeps the shortest, the lowest ranked among ways of
// equal length: the plain diff, scrolling first, erasing the display first,
// and erasing from a cell to the display's end. After a clear, erasing the
// display first is the one way. The painters see the screen through a
// ScreenView, the rows the terminal shows.
//
// The search is pruned: each way is given up as soon as it can no longer win
// (longer than the best so far, or as long and ranked below it), or before it
// starts when its least cost already loses. The plain diff notes its length
// and the cursor before each row, so that a way which erases from a row on
// starts from there without painting the rows above again, and the stale
// cells each such way would erase are counted once per row.
#include "screen/renderer.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "screen/painter.hpp"

namespace velorim {

using painting::Painter;
using painting::PaintTarget;
using painting::RowSpans;
using painting::ScreenView;
using painting::shows_blank;
using painting::Span;
using painting::TerminalShadow;
using painting::WHOLE_ROW;

namespace {

// Big enough for any frame: every cell written as a 3-byte glyph, each
// behind a cursor move, with the prefix of a full redraw.
constexpr std::size_t FRAME_BYTES = std::size_t{SCREEN_ROWS} * SCREEN_COLUMNS * 12;

// Among ways of equal length the lowest rank is kept. The way that erases
// from the end of row r's text ranks ERASED_BELOW_ROW + r - 1.
constexpr int PLAIN = 0;
constexpr int ERASED = 1;
constexpr int ERASED_BELOW_ROW = 2;
constexpr int ERASED_BELOW_CURSOR = ERASED_BELOW_ROW + SCREEN_ROWS;
constexpr int SCROLLED = ERASED_BELOW_CURSOR + 1;
constexpr int SCROLLED_THROUGH_LAST_ROW = SCROLLED + 1;

constexpr std::size_t ERASE_DISPLAY_BYTES = 4;  // ED 2
constexpr std::size_t ERASE_BELOW_BYTES = 3;    // ED 0
// An erase to the display's end is tried only when it blanks at least this
// many cells that show a glyph the screen no longer has.
constexpr int STALE_FOR_ERASE_BELOW = 2;

// What changed since the last render, row by row: against the shadow as it
// stands, and against the shadow with its window scrolled as the screen's was.
struct FrameChanges {
    RowSpans rows;
    RowSpans scrolled;
    int first_row = SCREEN_ROWS + 1;  // the rows with a change: none when first_row > last_row
    int last_row = 0;
    void every_row() {
        rows.fill(WHOLE_ROW);
        scrolled.fill(WHOLE_ROW);
        first_row = 1;
        last_row = SCREEN_ROWS;
    }
};

TerminalSize sane(TerminalSize size) { return {std::max(1, size.rows), std::max(1, size.columns)}; }

// The window rows after one scroll of the screen's window: a row scrolled in
// from below the rows the terminal shows was never drawn.
void scroll_changes(FrameChanges& changes, int shown_rows) {
    const int view = std::min(WINDOW_ROWS, shown_rows);
    std::fill(changes.rows.begin(), changes.rows.begin() + WINDOW_ROWS, WHOLE_ROW);
    // Rows 1 to view - 1 take the changes of the row below; the rest of the
    // window is new, but for row 24 when the terminal shows it: it is blank.
    auto& scrolled = changes.scrolled;
    std::copy(scrolled.begin() + 1, scrolled.begin() + view, scrolled.begin());
    std::fill(scrolled.begin() + (view - 1), scrolled.begin() + WINDOW_ROWS, WHOLE_ROW);
    if (view == WINDOW_ROWS) scrolled[WINDOW_ROWS - 1] = Span{};
}

// The changes the screen logged from change `seen` on, as spans of each
// terminal row, which shows screen row + `offset`; the log's rows are read
// as they stand, so an offset other than 0 is for changes without a scroll.
// When the log no longer reaches back that far, every row counts as changed.
FrameChanges changes_since(const TextScreen& screen, std::uint64_t seen, int shown_rows, int offset) {
    FrameChanges changes;
    const std::uint64_t count = screen.change_count();
    if (seen == count) return changes;
    if (seen > count || screen.change(seen) == nullptr) {
        changes.every_row();
        return changes;
    }
    for (std::uint64_t n = seen; n < count; ++n) {
        const ScreenChange& change = *screen.change(n);
        const int row = change.row - offset;
        switch (change.kind) {
            case ScreenChange::Kind::cells:
                if (row < 1) break;  // above the view
                changes.rows[row - 1].add(change.from, change.to);
                changes.scrolled[row - 1].add(change.from, change.to);
                changes.first_row = std::min(changes.first_row, row);
                changes.last_row = std::max(changes.last_row, row);
                break;
            case ScreenChange::Kind::scroll:
                scroll_changes(changes, shown_rows);
                changes.first_row = 1;
                changes.last_row = SCREEN_ROWS;
                break;
            case ScreenChange::Kind::clear:
                changes.every_row();
                break;
        }
    }
    return changes;
}

// The screen's glyphs on the rows the terminal shows, within the spans where
// it may show one: each row's last glyph, found at once, and the bytes of
// the glyphs from a row to the last, summed from the bottom up only as far as
// a question needs.
class ShownGlyphs {
public:
    ShownGlyphs(const ScreenView& screen, const PaintTarget& target, const RowSpans& where)
        : screen_(screen), target_(target), where_(where), known_(target.rows + 1) {
        for (int r = 1; r <= target.rows; ++r) {
            const int from = where[r - 1].from;
            int c = std::min(target.columns, where[r - 1].to);
            const TextScreen::Row& cells = screen.row(r);
            while (c >= from && shows_blank(cells[c - 1].code)) --c;
            last_[r - 1] = c >= from ? c : 0;
        }
    }

    // The last glyph's column on a row, 0 for none.
    int last(int row) const { return last_[row - 1]; }
    // The bytes of the glyphs on rows `row` to the last; or, once they are
    // found to be at least `enough`, fewer but still at least `enough`.
    std::size_t bytes_from(int row, std::size_t enough) {
        while (known_ > row) {
            if (from_[known_ - 1] >= enough) return from_[known_ - 1];
            --known_;
            from_[known_ - 1] = from_[known_] + bytes_in(known_, 1);
        }
        return from_[row - 1];
    }
    // The bytes of a row's glyphs from a column on.
    std::size_t bytes_in(int row, int column) const {
        const TextScreen::Row& cells = screen_.row(row);
        std::size_t bytes = 0;
        for (int c = std::max(column, where_[row - 1].from); c <= last_[row - 1]; ++c) {
            const std::uint8_t code = cells[c - 1].code;
            if (painting::is_ascii(code)) {
                bytes += code != BLANK ? 1 : 0;
            } else if (code != 0) {
                bytes += painting::glyph_size(code, target_.charset);
            }
        }
        return bytes;
    }

private:
    const ScreenView& screen_;
    const PaintTarget& target_;
    const RowSpans& where_;
    std::array<int, SCREEN_ROWS> last_{};
    std::array<std::size_t, SCREEN_ROWS + 1> from_{};  // rows r to the last, for r from known_ on
    int known_;
};

// One way of bringing the terminal up to date: the shadow it leaves and its
// bytes, which follow the first `prefix` bytes of the plain diff.
struct Candidate {
    TerminalShadow shadow;
    std::string bytes;
    std::size_t prefix = 0;
    int rank = 0;
    std::size_t size() const { return prefix + bytes.size(); }
};

// What one frame's search looks at.
struct FrameInput {
    const ScreenView& screen;
    const PaintTarget& target;
    const TerminalShadow& shown;  // what the terminal shows before the frame
    const FrameChanges& changes;
    const RowSpans& glyph_rows;  // where the screen may show a glyph
};

// The ways tried after a scroll or a clear, one method each; best() is the
// shortest of those tried. The plain diff is painted as far as the ways
// that start from it need, and given up with them.
class FrameSearch {
public:
    FrameSearch(const FrameInput& in, Candidate& plain, std::array<Candidate, 2>& trials);

    // Erasing first: the whole display, then every glyph written.
    void erase_display();
    // Scrolling the window first (by SU or the scroll region, or by line
    // feeds on the last row), then painting what still differs.
    void scroll(int count);
    // The changed cells alone.
    void plain_diff();
    // The plain diff of the rows above `row` and of the row's cells before
    // `column`, then an erase from there to the display's end, then every
    // glyph from there on.
    void erase_below(int row, int column, int rank);
    // From the end of the text of each row that changed.
    void erase_below_rows();
    const Candidate& best() const { return *best_; }

private:
    Painter start(Candidate& trial, int rank, std::size_t prefix);
    void scroll_by(int count, int rank);
    std::size_t limit(int rank) const;
    std::size_t best_size() const { return best_ == nullptr ? std::string::npos : best_->size(); }
    bool beats_best(std::size_t size, int rank) const;
    void keep_if_best(Painter& painter, Candidate& trial);
    bool plain_through(int row);
    bool stale_enough_below(int row, int column) const;

    const FrameInput& in_;
    ShownGlyphs glyphs_;
    Candidate& plain_;
    std::array<Candidate, 2>& trials_;
    const Candidate* best_ = nullptr;
    Candidate* trial_ = &trials_[0];
    Painter plain_painter_;
    // Before each row (from 1), the plain diff's length and cursor; rows up
    // to plain_rows_ are painted, and none after once it gave up.
    std::array<std::size_t, SCREEN_ROWS + 1> plain_before_{};
    std::array<std::array<int, 2>, SCREEN_ROWS + 1> plain_cursor_before_{};
    int plain_rows_ = 0;
    bool plain_gave_up_ = false;
};

FrameSearch::FrameSearch(const FrameInput& in, Candidate& plain, std::array<Candidate, 2>& trials)
    : in_(in),
      glyphs_(in.screen, in.target, in.glyph_rows),
      plain_(plain),
      trials_(trials),
      plain_painter_(plain.shadow, plain.bytes, in.screen, in.target) {
    plain_.shadow = in_.shown;
    plain_.bytes.clear();
    plain_.rank = PLAIN;
    plain_.prefix = 0;
    plain_cursor_before_[0] = {in_.shown.cursor_row, in_.shown.cursor_column};
}

// A way ranked below the best gives up once it is as long; one ranked
// above it once it is longer.
std::size_t FrameSearch::limit(int rank) const {
    if (best_ == nullptr) return std::string::npos;
    return rank < best_->rank ? best_->size() : best_->size() - 1;
}

bool FrameSearch::beats_best(std::size_t size, int rank) const {
    return best_ == nullptr || size < best_->size() || (size == best_->size() && rank < best_->rank);
}

Painter FrameSearch::start(Candidate& trial, int rank, std::size_t prefix) {
    trial.bytes.clear();
    trial.rank = rank;
    trial.prefix = prefix;
    Painter painter(trial.shadow, trial.bytes, in_.screen, in_.target);
    if (best_ != nullptr) painter.give_up_beyond(limit(rank) - prefix);
    return painter;
}

void FrameSearch::keep_if_best(Painter& painter, Candidate& trial) {
    if (painter.gave_up()) return;
    painter.place_cursor();
    if (!beats_best(trial.size(), trial.rank)) return;
    best_ = &trial;
    if (&trial != &plain_) trial_ = &trial == &trials_[0] ? &trials_[1] : &trials_[0];
}

void FrameSearch::erase_display() {
    if (!beats_best(ERASE_DISPLAY_BYTES + glyphs_.bytes_from(1, best_size()), ERASED)) return;
    Candidate& trial = *trial_;
    trial.shadow = in_.shown;
    Painter painter = start(trial, ERASED, 0);
    painter.erase_display();
    painter.paint_rows(in_.glyph_rows, 1, in_.target.rows);
    keep_if_best(painter, trial);
}

// With SU the line feeds on the last row save a byte or two at most, for
// as much work again as the whole search: they are tried only without it.
void FrameSearch::scroll(int count) {
    scroll_by(count, SCROLLED);
    if (!in_.target.caps.scroll_up) scroll_by(count, SCROLLED_THROUGH_LAST_ROW);
}

void FrameSearch::scroll_by(int count, int rank) {
    Candidate& trial = *trial_;
    trial.shadow = in_.shown;
    Painter painter = start(trial, rank, 0);
    const bool scrolled =
        rank == SCROLLED ? painter.scroll_window(count) : painter.scroll_through_last_row(count);
    if (!scrolled) return;
    painter.paint_rows(in_.changes.scrolled, 1, in_.target.rows);
    keep_if_best(painter, trial);
}

// Paints the plain diff through `row`, unless it gives up first.
bool FrameSearch::plain_through(int row) {
    if (row <= plain_rows_) return true;
    if (plain_gave_up_) return false;
    plain_painter_.give_up_beyond(limit(PLAIN));
    for (int r = plain_rows_ + 1; r <= row; ++r) {
        if (!plain_painter_.paint_rows(in_.changes.rows, r, r)) {
            plain_gave_up_ = true;
            return false;
        }
        plain_rows_ = r;
        plain_before_[r] = plain_.bytes.size();
        plain_cursor_before_[r] = {plain_.shadow.cursor_row, plain_.shadow.cursor_column};
    }
    return true;
}

void FrameSearch::plain_diff() {
    if (plain_through(in_.target.rows)) keep_if_best(plain_painter_, plain_);
}

// Whether the cells from (row, column) on, on the rows that changed, hold
// enough glyphs that the screen wants blank.
bool FrameSearch::stale_enough_below(int row, int column) const {
    int stale = 0;
    for (int r = row; r <= in_.target.rows; ++r) {
        const Span& span = in_.changes.rows[r - 1];
        const auto& shown = in_.shown.glyphs[r - 1];
        const TextScreen::Row& want = in_.screen.row(r);
        const int to = std::min(span.to, in_.target.columns);
        for (int c = std::max(span.from, r == row ? column : 1); c <= to; ++c) {
            stale += shown[c - 1] != BLANK && shows_blank(want[c - 1].code);
            if (stale >= STALE_FOR_ERASE_BELOW) return true;
        }
    }
    return false;
}

void FrameSearch::erase_below(int row, int column, int rank) {
    if (row > in_.target.rows || column > in_.target.columns || !plain_through(row - 1)) return;
    const std::size_t prefix = plain_before_[row - 1];
    const std::size_t at_least =
        prefix + ERASE_BELOW_BYTES + glyphs_.bytes_from(row + 1, best_size()) + glyphs_.bytes_in(row, column);
    if (!beats_best(at_least, rank) || !stale_enough_below(row, column)) return;
    Candidate& trial = *trial_;
    const auto split = static_cast<std::ptrdiff_t>(row - 1);
    std::copy(plain_.shadow.glyphs.begin(), plain_.shadow.glyphs.begin() + split,
              trial.shadow.glyphs.begin());
    std::copy(in_.shown.glyphs.begin() + split, in_.shown.glyphs.end(), trial.shadow.glyphs.begin() + split);
    trial.shadow.cursor_row = plain_cursor_before_[row - 1][0];
    trial.shadow.cursor_column = plain_cursor_before_[row - 1][1];
    Painter painter = start(trial, rank, prefix);
    painter.erase_below(row, column, in_.changes.rows[row - 1]);
    if (painter.gave_up()) return;
    RowSpans below = in_.glyph_rows;
    below[row - 1] = Span{column, SCREEN_COLUMNS};
    painter.paint_rows(below, row, in_.target.rows);
    keep_if_best(painter, trial);
}

// The plain diff only grows from row to row: once its part above a row and
// an erase are longer than the best, so is every such way further down.
void FrameSearch::erase_below_rows() {
    for (int r = 1; r <= in_.target.rows; ++r) {
        if (!plain_through(r - 1) || plain_before_[r - 1] + ERASE_BELOW_BYTES > best_size()) return;
        if (!in_.changes.rows[r - 1].empty()) erase_below(r, glyphs_.last(r) + 1, ERASED_BELOW_ROW + r - 1);
    }
}

}  // namespace

class Renderer::State {
public:
    State(TerminalSize size, TerminalCapabilities caps, const Charset& charset)
        : target_(painting::paint_target(sane(size), caps, charset)) {
        out_.reserve(FRAME_BYTES);
        plain_.bytes.reserve(FRAME_BYTES);
        for (Candidate& c : trials_) c.bytes.reserve(FRAME_BYTES);
    }

    const std::string& draw(const TextScreen& screen, bool state_cursor);
    const std::string& end_position(const TextScreen& screen) {
        out_.clear();
        append_end_position(screen);
        return out_;
    }
    const std::string& final_frame(const TextScreen& screen) {
        draw(screen, false);
        append_end_position(screen);
        return out_;
    }
    void invalidate() {
        contents_known_ = false;
        cursor_shown_.reset();
        default_colours_ = false;
    }
    void note_cursor_hidden() { cursor_shown_ = false; }
    void note_default_colours() { default_colours_ = true; }
    void resize(TerminalSize size) {
        target_ = painting::paint_target(sane(size), target_.caps, target_.charset);
        invalidate();
    }

private:
    void full_redraw_prefix();
    void paint_changes(const ScreenView& screen, const RowSpans& changed, int first, int last);
    void search(const ScreenView& screen, const FrameChanges& changes, const RowSpans& glyph_rows,
                bool cleared, std::int64_t scrolled_rows);
    void append_end_position(const TextScreen& screen);

    PaintTarget target_;
    TerminalShadow shadow_;
    bool contents_known_ = false;
    std::optional<bool> cursor_shown_;
    bool default_colours_ = false;  // known to draw in the default colours
    std::uint64_t scrolls_seen_ = 0;
    std::uint64_t clears_seen_ = 0;
    std::uint64_t changes_seen_ = 0;  // the screen's change count at the last render
    int shown_offset_ = 0;            // the view's offset in the shadow
    std::string out_;
    Candidate plain_;
    std::array<Candidate, 2> trials_;
};

// Default colours (unless known), no scroll region (which homes the
// cursor), the whole terminal blank.
void Renderer::State::full_redraw_prefix() {
    for (auto& r : shadow_.glyphs) r.fill(BLANK);
    shadow_.cursor_row = 1;
    shadow_.cursor_column = 1;
    contents_known_ = true;
    if (!default_colours_) out_ += "\x1b[m";
    default_colours_ = true;
    out_ += "\x1b[r\x1b[2J";
}

// The plain diff alone, on the shadow itself. Hidden or not, the terminal's
// cursor follows the screen's: screen readers and terminals that ignore the
// hiding still track it.
void Renderer::State::paint_changes(const ScreenView& screen, const RowSpans& changed, int first, int last) {
    Painter painter(shadow_, out_, screen, target_);
    painter.paint_rows(changed, first, last);
    painter.place_cursor();
}

// After a clear the whole display is erased (ED 2) and every glyph written
// afresh, even where the terminal still shows the same one: a terminal's
// screen reader hears only what the terminal reports as new, and VTE reports
// the new text after an erase of the display, not after an erase from a cell
// on (a row that starts as the old one did would be heard as a deletion).
// Otherwise the order of the ways changes nothing but how early the others
// give up; after a scroll, scrolling is often the shortest and is tried
// first. `scrolled_rows` is how far the rows the terminal showed moved up.
void Renderer::State::search(const ScreenView& screen, const FrameChanges& changes,
                             const RowSpans& glyph_rows, bool cleared, std::int64_t scrolled_rows) {
    const FrameInput in{screen, target_, shadow_, changes, glyph_rows};
    FrameSearch search(in, plain_, trials_);
    if (cleared) {
        search.erase_display();
    } else {
        if (scrolled_rows > 0 && scrolled_rows < WINDOW_ROWS) search.scroll(static_cast<int>(scrolled_rows));
        search.plain_diff();
        search.erase_display();
        search.erase_below_rows();
        search.erase_below(screen.cursor_row(), screen.cursor_column(), ERASED_BELOW_CURSOR);
    }

    const Candidate& best = search.best();
    out_.append(plain_.bytes, 0, best.prefix);
    out_ += best.bytes;
    shadow_ = best.shadow;
}

// A terminal with fewer rows than the screen shows the rows that end on the
// cursor's (view_offset): when the cursor goes below them the view moves
// down, which to the terminal is a scroll, and is tried as one.
const std::string& Renderer::State::draw(const TextScreen& screen, bool state_cursor) {
    out_.clear();
    const bool redrawn = !contents_known_;
    if (redrawn) full_redraw_prefix();
    const bool visible = screen.cursor_visible();
    if (state_cursor && !visible && cursor_shown_ != false) out_ += "\x1b[?25l";

    const int offset = painting::view_offset(screen, target_.size.rows);
    const ScreenView view(screen, offset);
    const bool cleared = screen.clear_count() != clears_seen_;
    const std::uint64_t scrolls = screen.scroll_count() - scrolls_seen_;
    const int view_moved = redrawn ? 0 : offset - shown_offset_;
    // Once the view has moved, or scrolled with the window, the log's rows
    // (the screen's, before each scroll) no longer say which terminal rows
    // changed: every one is compared.
    const bool every_row = redrawn || view_moved != 0 || (offset > 0 && scrolls > 0);
    const FrameChanges changes =
        changes_since(screen, every_row ? screen.change_count() + 1 : changes_seen_, target_.rows, offset);
    // On a blank terminal nothing is shorter than the plain diff of the cells
    // that may show a glyph; without a scroll or a clear nothing else is tried.
    if (!redrawn && !cleared && scrolls == 0 && view_moved == 0) {
        paint_changes(view, changes.rows, changes.first_row, changes.last_row);
    } else {
        // Where the screen may show a glyph: it is blank everywhere else.
        RowSpans glyph_rows;
        // (A loop of 25 rows the compiler lays out flat: the view's offset is
        // 0 on most terminals.)
        if (offset == 0) {
            for (int r = 1; r <= SCREEN_ROWS; ++r) glyph_rows[r - 1] = Span{1, screen.written_to(r)};
        } else {
            for (int r = 1; r <= view.last_row(); ++r) glyph_rows[r - 1] = Span{1, view.written_to(r)};
        }
        if (redrawn) {
            paint_changes(view, glyph_rows, 1, SCREEN_ROWS);
        } else {
            const auto scrolled_rows =
                static_cast<std::int64_t>(std::min<std::uint64_t>(scrolls, WINDOW_ROWS));
            search(view, changes, glyph_rows, cleared, scrolled_rows + view_moved);
        }
    }

    if (state_cursor && visible && cursor_shown_ != true) out_ += "\x1b[?25h";
    if (state_cursor) cursor_shown_ = visible;
    scrolls_seen_ = screen.scroll_count();
    clears_seen_ = screen.clear_count();
    changes_seen_ = screen.change_count();
    shown_offset_ = offset;
    return out_;
}

// The cursor is put on the screen's cursor cell in the view last drawn.
void Renderer::State::append_end_position(const TextScreen& screen) {
    if (!contents_known_) {
        shadow_.cursor_row = 0;
        shadow_.cursor_column = 0;
    }
    TerminalShadow& moved = trials_[0].shadow;
    moved = shadow_;
    Painter painter(moved, out_, ScreenView(screen, shown_offset_), target_);
    painter.place_cursor();
    shadow_.cursor_row = moved.cursor_row;
    shadow_.cursor_column = moved.cursor_column;
    if (contents_known_) shadow_ = moved;
}

Renderer::Renderer(TerminalSize size, TerminalCapabilities caps, const Charset& charset)
    : state_(std::make_unique<State>(size, caps, charset)) {}
Renderer::~Renderer() = default;
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;

const std::string& Renderer::render(const TextScreen& screen) { return state_->draw(screen, true); }
const std::string& Renderer::end_position(const TextScreen& screen) { return state_->end_position(screen); }
const std::string& Renderer::final_frame(const TextScreen& screen) { return state_->final_frame(screen); }
void Renderer::invalidate() { state_->invalidate(); }
void Renderer::note_cursor_hidden() { state_->note_cursor_hidden(); }
void Renderer::note_default_colours() { state_->note_default_colours(); }
void Renderer::resize(TerminalSize size) { state_->resize(size); }
void Renderer::note_modes(TerminalModes modes) {
    if (modes.cursor_hidden) state_->note_cursor_hidden();
    if (modes.default_colours) state_->note_default_colours();
}

}  // namespace velorim
