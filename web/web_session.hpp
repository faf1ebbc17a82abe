// SPDX-License-Identifier: MIT
// The browser: the page's I/O for the Pacer, and the only code that knows
// the page.
//
// The page queues the keys as they come (also before the program starts),
// each keydown and input event answered by the key policy (page_keys.hpp);
// this session takes them one at a time. Its output hands the page the rows
// that changed when the pacer presents the screen, just before it waits, so
// that a key is answered by one repaint; what the program wrote between two
// waits goes to the page's log then, as one message. Waiting suspends the
// program with Asyncify: the dialogue stays one straight sequence of steps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/session.hpp"
#include "screen/transcript.hpp"

namespace velorim {

// The page's rows, cursor and log, as the program's output.
class PageOutput final : public Output {
public:
    void follow(const TextScreen& screen) override;
    void present(const TextScreen& screen) override;
    void forget_shown() override { shown_ = false; }
    // The last screen stays as it is, its cursor too: no prompt follows it
    // here, so there is no start shape to give back.
    void finish(const TextScreen& last, bool drawn) override;
    void abandon(const TextScreen& /*shown*/, bool /*drawn*/) override {}

    // The program asks for a key: what it wrote since it last asked is
    // heard, up to the entry that the key may echo on, and said at the wait.
    void key_asked();

private:
    // What the program wrote since the last wait, to the page's log.
    void announce();

    std::array<std::uint8_t, SCREEN_ROWS * SCREEN_COLUMNS> codes_{};
    std::uint64_t changes_shown_ = 0;  // the screen's change count at the last present
    bool shown_ = false;  // false: the page shows its first screen, or what it shows is not known
    Transcript transcript_;
    std::string unsaid_;                  // heard since the last wait, not yet in the log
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

    // After the end: the page says the program has ended and offers to start
    // again; returns once a key or a tap asks for it.
    void wait_for_new_start(int status);

private:
    PageOutput output_;
};

}  // namespace velorim
