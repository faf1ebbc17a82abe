// SPDX-License-Identifier: MIT
// When the screen is drawn, for every platform: the Pacer is the console's
// KeySource and Display, and the Session under it only does what it is told.
//
// Each console operation's screen is noted (and followed at once by an output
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

class Pacer final : public KeySource, public Display {
public:
    explicit Pacer(Session& session) : session_(session), output_(session.output()) {}
    Pacer(const Pacer&) = delete;
    Pacer& operator=(const Pacer&) = delete;

    std::optional<KeyStroke> next_key() override;
    void update(const TextScreen& screen) override;
    void finish(const TextScreen& screen) override;
    // The program is failing: the session gives the screen back, its cursor
    // below what is on view.
    void abandon(const TextScreen& screen);

private:
    void note(const TextScreen& screen);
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
