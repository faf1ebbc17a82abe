// SPDX-License-Identifier: MIT
// Keys from the bytes of a file descriptor: the terminal, or standard input
// when it is a pipe or a file. The part of a session that reads and decodes;
// the session alone decides when to wait and what to do when a signal comes.
//
// Bytes are read in chunks as they come and decoded; keys decoded but not yet
// asked for stay queued, as in the PC's keyboard buffer. Only while the
// decoder holds an incomplete key (a lone ESC, half a sequence) does the
// reader wait with a time limit, ESC_WAIT: bytes that come within it belong
// to the same key, and when it passes with nothing new the key is settled as
// what has come. A signal that interrupts that wait does not restart it: the
// next wait lasts for the time that was left. Without a terminal nothing is
// ever waited for: an incomplete key is settled only at the end of the input.
//
// The end of the input, a hang-up and a read error all end the keys: the
// reader answers nothing from then on, without touching the descriptor again.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "keys/key_decoder.hpp"
#include "tty/terminal.hpp"

namespace velorim {

// Long enough for a sequence split over an ssh link, short enough that Esc
// never feels slow.
inline constexpr std::chrono::milliseconds ESC_WAIT{40};

using WaitClock = std::chrono::steady_clock;

enum class Readiness : std::uint8_t { ready, timed_out, interrupted, ended };

// Waits until fd has bytes to read or has hung up, until the deadline if
// there is one. With a mask, that signal mask is in force while waiting and
// only then, atomically (ppoll, or pselect where the system has no ppoll).
Readiness wait_readable(int fd, std::optional<WaitClock::time_point> deadline, const sigset_t* mask,
                        int beside = -1);

// The bytes that were typed before the program took the terminal, as they
// were typed: the first `typed.bytes` bytes of the input, with the CR/LF
// turns of the modes found at start undone.
void undo_start_translation(char* bytes, std::size_t count, const TypedAhead& typed);

// Where a KeyReader's bytes and time come from: a descriptor and the steady
// clock (DescriptorInput, the program's), or a script with a clock of its own
// that drives the reading code in tests and fuzzing.
class ByteInput {
public:
    virtual ~ByteInput() = default;
    virtual WaitClock::time_point now() const = 0;
    // As wait_readable.
    virtual Readiness wait(std::optional<WaitClock::time_point> deadline, const sigset_t* mask) = 0;
    // As read(2): the count, 0 at the end, -1 with errno set.
    virtual ssize_t read(char* bytes, std::size_t size) = 0;
};

class DescriptorInput final : public ByteInput {
public:
    explicit DescriptorInput(int fd) : fd_(fd) {}
    // A descriptor watched beside the keys, never read: once it is readable
    // the wait ends as interrupted by a signal (-1 for none).
    void interrupt_when_readable(int fd) { beside_ = fd; }
    WaitClock::time_point now() const override { return WaitClock::now(); }
    Readiness wait(std::optional<WaitClock::time_point> deadline, const sigset_t* mask) override {
        return wait_readable(fd_, deadline, mask, beside_);
    }
    ssize_t read(char* bytes, std::size_t size) override;

private:
    int fd_;
    int beside_ = -1;
};

class KeyReader {
public:
    KeyReader(int fd, KeyDecoderOptions options, TypedAhead typed = {});
    // Bytes and time from elsewhere; input must outlive the reader.
    KeyReader(ByteInput& input, KeyDecoderOptions options, TypedAhead typed = {});
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;

    // The next key decoded and not yet taken, if any.
    std::optional<KeyStroke> take() { return decoder_.next(expired_ || ended_); }
    // No key will come again.
    bool ended() const { return ended_; }

    // One wait for bytes under the mask (none: as the mask stands), then one
    // read of what has come. False when a signal interrupted it: the caller
    // handles the signal's event and comes back.
    bool wait_and_read(const sigset_t* mask);

    // The next bytes were typed before the raw modes were set again (after a
    // stop): read as they were typed, as those before the start.
    void typed_again(const TypedAhead& typed) { typed_ = typed; }
    // While it waits on its descriptor, the reader also watches fd, never
    // reading it; fd readable ends the wait as a signal would.
    void interrupt_when_readable(int fd) { descriptor_.interrupt_when_readable(fd); }

private:
    bool read_chunk();

    DescriptorInput descriptor_;
    ByteInput* input_;  // descriptor_, or the input given
    KeyDecoder decoder_;
    TypedAhead typed_;  // .bytes counts down as they are read
    bool ended_ = false;
    bool expired_ = false;  // the ESC wait passed with nothing new: settle what is buffered
    std::optional<WaitClock::time_point> deadline_;  // of the ESC wait under way
};

}  // namespace velorim
