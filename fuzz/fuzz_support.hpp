// SPDX-License-Identifier: MIT
// What the fuzz targets share: keys made from the fuzzer's bytes, a display
// that checks the screen after every console operation, and a check that
// stops the run at once with abort(), which both libFuzzer and the corpus
// replay report as a failure. The targets check what must hold for any input,
// not only that nothing crashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "keys/key_stroke.hpp"
#include "screen/text_screen.hpp"

namespace velorim::fuzz {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

using Bytes = std::span<const std::uint8_t>;

// A byte other than 0 is the key with that character code. A 0 is a key
// without a character; the byte after it is its scan code (0 at the end).
// So every key the line editor can tell apart has a short spelling, and typed
// text is its own spelling.
inline std::vector<KeyStroke> keys_from_bytes(Bytes bytes) {
    std::vector<KeyStroke> keys;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != 0) {
            keys.push_back(KeyStroke{bytes[i], 0});
        } else {
            const std::uint8_t scan = i + 1 < bytes.size() ? bytes[++i] : 0;
            keys.push_back(KeyStroke{0, scan});
        }
    }
    return keys;
}

// Hands out the keys in order, then reports the end of the input. The console
// must stop asking after the first "no more keys".
class FuzzKeys : public KeySource {
public:
    explicit FuzzKeys(std::vector<KeyStroke> keys) : keys_(std::move(keys)) {}

    std::optional<KeyStroke> next_key() override {
        if (taken_ < keys_.size()) return keys_[taken_++];
        ++asked_after_end_;
        check(asked_after_end_ == 1, "keys asked for again after the input ended");
        return std::nullopt;
    }

    std::size_t taken() const { return taken_; }
    bool all_taken() const { return taken_ == keys_.size(); }
    bool end_reported() const { return asked_after_end_ > 0; }
    bool last_taken_is(std::uint8_t code) const { return taken_ > 0 && keys_[taken_ - 1].code == code; }

private:
    std::vector<KeyStroke> keys_;
    std::size_t taken_ = 0;
    int asked_after_end_ = 0;
};

// The screen as every console operation must leave it: the cursor in the
// window (a pending wrap only in its last cell) and row 25 blank.
inline void check_screen(const TextScreen& screen) {
    check(screen.cursor_row() >= 1 && screen.cursor_row() <= WINDOW_ROWS, "cursor row outside 1-24");
    check(screen.cursor_column() >= 1 && screen.cursor_column() <= SCREEN_COLUMNS,
          "cursor column outside 1-80");
    check(!screen.wrap_pending() ||
              (screen.cursor_row() == WINDOW_ROWS && screen.cursor_column() == SCREEN_COLUMNS),
          "wrap pending away from the last cell of the window");
    for (const ScreenCell& cell : screen.row(SCREEN_ROWS)) {
        check(cell == ScreenCell{}, "row 25 not blank");
    }
}

// Every cell of the window in the one colour; checked at the end only, since
// a whole-screen walk after each operation would slow the fuzzing down.
inline void check_colours(const TextScreen& screen) {
    for (int row = 1; row <= WINDOW_ROWS; ++row) {
        for (const ScreenCell& cell : screen.row(row)) {
            check(cell.attribute == TEXT_ATTRIBUTE, "a cell in another colour");
        }
    }
}

class CheckedDisplay : public Display {
public:
    void follow(const TextScreen& screen) override {
        check(finishes == 0, "screen updated after the end");
        check_screen(screen);
        ++updates;
    }
    void finish(const TextScreen& screen) override {
        check_screen(screen);
        check_colours(screen);
        ++finishes;
    }

    std::size_t updates = 0;
    int finishes = 0;
};

inline bool row_starts_with(const TextScreen& screen, int row, std::string_view text) {
    const TextScreen::Row& cells = screen.row(row);
    if (text.size() > cells.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (cells[i].code != static_cast<std::uint8_t>(text[i])) return false;
    }
    return true;
}

// Runs the body until the program ends and gives its exit status; a body
// that returns without ending the program is a failure.
template <typename Body>
int status_of_run(Body&& body) {
    try {
        body();
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    fail("the run returned without ending the program");
}

}  // namespace velorim::fuzz
