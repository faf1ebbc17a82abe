// SPDX-License-Identifier: MIT
// The browser: the page's I/O for the Pacer, and the only code that knows
// the page.
//
// The page queues the key events as they come (also before the program
// starts) and draws the rows it is given; this session takes the events one
// at a time and turns them into KeyStroke values, and hands the page the
// screen when the pacer draws, just before it waits, so that a key is
// answered by one repaint; each time the program asks for a key, the lines
// written since it last asked go to the page's live region. Waiting
// suspends the program with Asyncify: the
// dialogue stays one straight sequence of steps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/session.hpp"
#include "screen/transcript.hpp"

namespace velorim {

// The page's rows, cursor and live region, as the program's output.
class PageOutput final : public Output {
public:
    void follow(const TextScreen& screen) override;
    void present(const TextScreen& screen) override;
    // The last screen stays as it is, its cursor too: no prompt follows it
    // here, so there is no start shape to give back.
    void finish(const TextScreen& last, bool drawn) override;
    void abandon(const TextScreen& /*shown*/, bool /*drawn*/) override {}

    // What the program wrote since it last asked for a key, to the page's
    // live region.
    void announce();

private:
    std::array<std::uint8_t, SCREEN_ROWS * SCREEN_COLUMNS> codes_{};
    Transcript transcript_;
    const TextScreen* screen_ = nullptr;  // the console's, from its last operation
};

class WebSession final : public Session {
public:
    WebSession();
    WebSession(const WebSession&) = delete;
    WebSession& operator=(const WebSession&) = delete;

    std::optional<KeyStroke> take_key() override;
    bool keys_ended() const override { return false; }  // the page always has more
    unsigned wait_and_read() override;

    Output& output() override { return output_; }
    void finish(const TextScreen& last, bool drawn) override { output_.finish(last, drawn); }
    void abandon(const TextScreen& shown, bool drawn) override { output_.abandon(shown, drawn); }

    bool output_lost() const override { return false; }  // the page takes every screen
    int write_error() const override { return 0; }
    void say_error(std::string_view line) override;

    // After the end: the page says the program has ended with this status and
    // offers to start again; returns once a key or a tap asks for it.
    void wait_for_new_start(int status);

private:
    PageOutput output_;
};

}  // namespace velorim
