// SPDX-License-Identifier: MIT
// The display for when standard output is not a terminal (a pipe, a file):
// no control sequence at all, only the screens as plain text, UTF-8 or the
// locale's 8-bit set. A screen is written when it has been cleared (the one
// before the clear, which the display keeps from the last update) and the
// last one at the end: its rows from the first to the last one that is
// not blank, each without its trailing blanks and ended by a line feed. A
// line holding a form feed stands between two written screens; a blank
// screen writes nothing. A sink that throws has failed for good: nothing is
// written after it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.hpp"
#include "screen/charset.hpp"

namespace velorim {

class PlainDisplay : public Display {
public:
    using Sink = std::function<void(std::string_view)>;

    // The text goes out in charset, UTF-8 when there is none; it outlives the
    // display.
    explicit PlainDisplay(Sink sink, const Charset* charset = nullptr)
        : sink_(std::move(sink)), charset_(charset) {}

    void update(const TextScreen& screen) override;
    void finish(const TextScreen& screen) override { write_screen(screen); }

private:
    void write_screen(const TextScreen& screen);

    Sink sink_;
    const Charset* charset_;
    TextScreen previous_;  // the screen of the last update: the one a clear blanked
    std::string text_;     // kept from screen to screen: nothing is allocated per question
    bool written_ = false;
    bool lost_ = false;  // the sink threw: the output is gone
};

}  // namespace velorim
