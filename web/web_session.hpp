// SPDX-License-Identifier: MIT
// The browser: the one object that is both the console's key source and its
// display in the web page, and the only code that knows the page.
//
// The page queues the key events as they come (also before the program
// starts) and draws the rows it is given; this session takes the events one
// at a time, turns them into KeyStroke values and, just before it waits for
// the next one, hands the page the screen as it stands, so that a key is
// answered by one repaint, and the lines written since the last wait to its
// live region. Waiting suspends the program with Asyncify: the
// dialogue stays one straight sequence of steps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/console.hpp"
#include "screen/transcript.hpp"

namespace velorim {

class WebSession final : public KeySource, public Display {
public:
    WebSession();
    WebSession(const WebSession&) = delete;
    WebSession& operator=(const WebSession&) = delete;

    std::optional<KeyStroke> next_key() override;
    void update(const TextScreen& screen) override;
    void finish(const TextScreen& screen) override;

    // After the end: the page says the program has ended with this status and
    // offers to start again; returns once a key or a tap asks for it.
    void wait_for_new_start(int status);

private:
    void draw();
    // What the program wrote since the last wait, to the page's live region.
    void announce();

    std::array<std::uint8_t, SCREEN_ROWS * SCREEN_COLUMNS> codes_{};
    int cursor_row_ = 1;
    int cursor_column_ = 1;
    bool cursor_visible_ = false;
    bool changed_ = true;
    Transcript transcript_;
    const TextScreen* screen_ = nullptr;  // the console's, from its last update
};

}  // namespace velorim
