// SPDX-License-Identifier: MIT
// Keys read from a file descriptor: the terminal, or standard input when it
// is a pipe or a file.
//
// Bytes are read in chunks as they come and decoded; keys decoded but not yet
// asked for stay queued, as in the PC's keyboard buffer. Only while the
// decoder holds an incomplete key (a lone ESC, half a sequence) does the
// source wait with a time limit, ESC_WAIT: bytes that come within it belong
// to the same key, and when it passes with nothing new the key is settled as
// what has come. Without a terminal nothing is ever waited for: an incomplete
// key is settled only at the end of the input.
//
// The end of the input, a hang-up and a read error all end the keys: the
// source answers nullopt from then on, without touching the descriptor again.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>

#include "console/console.hpp"
#include "keys/key_decoder.hpp"

namespace velorim {

// Long enough for a sequence split over an ssh link, short enough that Esc
// never feels slow.
inline constexpr std::chrono::milliseconds ESC_WAIT{40};

struct KeyWaitHooks {
    // If set, waits use ppoll with this mask (signals unblocked only while waiting).
    const sigset_t* wait_mask = nullptr;
    // Called whenever a wait or a read is interrupted by a signal; may throw.
    std::function<void()> on_interrupt;
    // Called before each wait for bytes, never while a decoded key is ready:
    // the screen is brought up to date there, once for all that was done
    // since the last wait.
    std::function<void()> before_wait;
};

class FdKeySource : public KeySource {
public:
    FdKeySource(int fd, KeyDecoderOptions options, KeyWaitHooks hooks = {});

    std::optional<KeyStroke> next_key() override;

private:
    enum class Wait { ready, timed_out, ended };

    Wait wait_readable(std::optional<std::chrono::milliseconds> limit);
    void read_chunk();
    void interrupted();

    int fd_;
    bool plain_;
    KeyDecoder decoder_;
    KeyWaitHooks hooks_;
    bool ended_ = false;
    bool expired_ = false;  // the ESC wait passed with nothing new: settle what is buffered
};

}  // namespace velorim
