// SPDX-License-Identifier: MIT
// What a platform gives the console: its input, the wait, and the terminal,
// console or page it owns. A Session reads keys, waits for input or for the
// platform's events, holds the one Output chosen at start (console/output.hpp),
// gives the terminal back and says whether its output went away. When to
// draw, which screen the user sees at start and what the end of the program
// means are decided above it, once for every platform, by the Pacer and
// run_in_session (console/pacer.hpp, console/program.hpp).
#pragma once

#include <optional>
#include <string_view>

#include "console/output.hpp"
#include "keys/key_stroke.hpp"
#include "screen/text_screen.hpp"

namespace velorim {

// What came during a wait besides input, a bit each.
inline constexpr unsigned EVENT_RESIZED = 1u << 0;    // the window has a new size
inline constexpr unsigned EVENT_STOP = 1u << 1;       // to stop for a while (SIGTSTP, SIGTTIN, SIGTTOU)
inline constexpr unsigned EVENT_CONTINUED = 1u << 2;  // going on after a stop not carried out here (SIGCONT)

class Session {
public:
    virtual ~Session() = default;

    // A key already read, without waiting; none when none is queued.
    virtual std::optional<KeyStroke> take_key() = 0;
    // No key will ever come again: the input ended, the line hung up.
    virtual bool keys_ended() const = 0;
    // Waits until input or an event comes and reads what came; the events
    // (EVENT_ bits).
    virtual unsigned wait_and_read() = 0;

    // What shows the screen.
    virtual Output& output() = 0;

    // EVENT_STOP: the screen given back, the program stopped, the screen taken
    // again once it goes on. shown: the screen on view, none when the screen
    // found at start is still there.
    virtual void stop_until_continued(const TextScreen* /*shown*/) {}
    // EVENT_CONTINUED without a stop: the screen taken again.
    virtual void take_again() {}

    // The end: the output's finish (Output::finish), then the screen given
    // back as it was found.
    virtual void finish(const TextScreen& last, bool drawn) = 0;
    // A failure: the output's abandon, then the screen given back, so that
    // what is said next is said below what is on view.
    virtual void abandon(const TextScreen& shown, bool drawn) = 0;

    // A write failed: nothing more is written, and no key is given.
    virtual bool output_lost() const = 0;
    // The errno of the write that failed.
    virtual int write_error() const = 0;
    // One line (UTF-8, ended by a line feed) on standard error, in the text
    // the platform's error output takes.
    virtual void say_error(std::string_view line) = 0;
};

}  // namespace velorim
