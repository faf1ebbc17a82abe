// SPDX-License-Identifier: MIT
// The console's keys and display over a session, the same for every
// platform: the SessionDriver is the console's KeySource and Display, takes
// the session's keys, has its Output present the screen just before the
// session waits, and carries out the session's events.
//
// Each console operation's screen is recorded (and followed at once by an output
// that prints as it goes); it is drawn once, when the console needs a key and
// none is queued, just before the session waits. After a resize or a
// continue the whole screen is drawn again at once, while the wait goes on.
//
// The screen found at start is kept until the console has something to show:
// as long as nothing was cleared, the cursor is hidden and every cell is
// still blank, the console's model does not stand for what the user sees,
// and nothing is drawn over it, not even at the end.
//
// A session whose output went away gives no key: the program then ends, and
// run_in_session turns that into EXIT_OUTPUT_LOST.
#pragma once

#include <optional>

#include "console/console.hpp"
#include "console/session.hpp"

namespace velorim {

class SessionDriver final : public KeySource, public Display {
public:
    explicit SessionDriver(Session& session) : session_(session), output_(session.output()) {}
    SessionDriver(const SessionDriver&) = delete;
    SessionDriver& operator=(const SessionDriver&) = delete;

    std::optional<KeyStroke> next_key() override;
    void follow(const TextScreen& screen) override;
    void finish(const TextScreen& screen) override;
    // The program is failing: the session gives the screen back, its cursor
    // below what is on view.
    void abandon(const TextScreen& screen);

private:
    void record(const TextScreen& screen);
    void draw_pending();
    void handle(unsigned events);
    bool drawn() const { return drawing_ && !session_.output_lost(); }

    Session& session_;
    Output& output_;                     // the session's, for the whole run
    const TextScreen* shown_ = nullptr;  // the screen last noted, for redraws
    bool pending_ = false;               // shown_ changed since it was drawn
    bool drawing_ = false;               // something has been shown: the found screen is given up
    bool ended_ = false;                 // the session has given the screen back
};

}  // namespace velorim
