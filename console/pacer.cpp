// SPDX-License-Identifier: MIT
#include "console/pacer.hpp"

namespace velorim {
namespace {

// The console's start, with nothing shown yet: no clear, the cursor hidden,
// every cell blank.
bool untouched_start(const TextScreen& screen) {
    if (screen.clear_count() != 0 || screen.cursor_visible()) return false;
    // A screen on which nothing was ever written has every cell as it was made.
    if (screen.change_count() == 0) return true;
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (const ScreenCell& cell : screen.row(row))
            if (cell != ScreenCell{}) return false;
    return true;
}

}  // namespace

std::optional<KeyStroke> Pacer::next_key() {
    for (;;) {
        if (session_.output_lost()) return std::nullopt;
        if (std::optional<KeyStroke> key = session_.take_key()) return key;
        if (session_.keys_ended()) return std::nullopt;
        draw_pending();
        if (session_.output_lost()) return std::nullopt;
        handle(session_.wait_and_read());
    }
}

void Pacer::note(const TextScreen& screen) {
    shown_ = &screen;
    pending_ = true;
    if (!drawing_) drawing_ = !untouched_start(screen);
}

void Pacer::update(const TextScreen& screen) {
    note(screen);
    output_.follow(screen);
}

void Pacer::draw_pending() {
    if (!pending_) return;
    pending_ = false;
    if (drawing_) output_.present(*shown_);
}

void Pacer::handle(unsigned events) {
    if (events == 0) return;
    if ((events & EVENT_STOP) != 0) {
        session_.stop_until_continued(drawing_ ? shown_ : nullptr);
    } else if ((events & EVENT_CONTINUED) != 0) {
        session_.take_again();  // continued after a stop we did not see coming
    }
    if (session_.output_lost()) return;
    output_.forget_shown();
    if (shown_ != nullptr && drawing_) {
        pending_ = false;
        output_.present(*shown_);
    }
}

void Pacer::finish(const TextScreen& screen) {
    note(screen);
    pending_ = false;
    ended_ = true;
    session_.finish(screen, drawn());
}

void Pacer::abandon(const TextScreen& screen) {
    if (ended_) return;
    note(screen);
    pending_ = false;
    ended_ = true;
    session_.abandon(screen, drawn());
}

}  // namespace velorim
