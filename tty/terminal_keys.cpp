// SPDX-License-Identifier: MIT
// The read loop: take a queued key if there is one; otherwise wait for bytes
// (without limit when nothing is pending, for ESC_WAIT while a key is
// incomplete) and read what has come. Signals interrupt the waits and reads;
// the hook hears of each, and the wait goes on for the time that was left.
#include "tty/terminal_keys.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

namespace velorim {

namespace {

constexpr std::size_t CHUNK = 256;

timespec to_timespec(std::chrono::nanoseconds duration) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    timespec time{};
    time.tv_sec = static_cast<time_t>(seconds.count());
    time.tv_nsec = static_cast<long>((duration - seconds).count());
    return time;
}

}  // namespace

FdKeySource::FdKeySource(int fd, KeyDecoderOptions options, KeyWaitHooks hooks)
    : fd_(fd), plain_(options.plain_input), decoder_(options), hooks_(std::move(hooks)) {}

std::optional<KeyStroke> FdKeySource::next_key() {
    for (;;) {
        if (std::optional<KeyStroke> key = decoder_.next(expired_ || ended_)) return key;
        if (ended_) return std::nullopt;
        expired_ = false;
        const bool pending = decoder_.has_partial() && !plain_;
        if (hooks_.before_wait) hooks_.before_wait();
        const Wait wait = wait_readable(pending ? std::optional(ESC_WAIT) : std::nullopt);
        if (wait == Wait::timed_out) {
            expired_ = true;
        } else if (wait == Wait::ended) {
            ended_ = true;
        } else {
            read_chunk();
        }
    }
}

FdKeySource::Wait FdKeySource::wait_readable(std::optional<std::chrono::milliseconds> limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit.value_or(std::chrono::milliseconds{0});
    for (;;) {
        pollfd watch{fd_, POLLIN, 0};
        int result = 0;
        const auto left = std::max(Clock::duration::zero(), deadline - Clock::now());
        if (hooks_.wait_mask != nullptr) {
            const timespec time = to_timespec(left);
            result = ppoll(&watch, 1, limit ? &time : nullptr, hooks_.wait_mask);
        } else {
            const auto millis = std::chrono::ceil<std::chrono::milliseconds>(left);
            result = poll(&watch, 1, limit ? static_cast<int>(millis.count()) : -1);
        }
        if (result < 0 && errno == EINTR) {
            interrupted();
            continue;
        }
        if (result < 0) return Wait::ended;
        if (result == 0) return Wait::timed_out;
        // Bytes still waiting are read before a hang-up is taken for the end.
        if ((watch.revents & POLLIN) != 0) return Wait::ready;
        return Wait::ended;
    }
}

void FdKeySource::read_chunk() {
    char bytes[CHUNK];
    for (;;) {
        const ssize_t count = read(fd_, bytes, sizeof bytes);
        if (count > 0) {
            decoder_.push(std::string_view(bytes, static_cast<std::size_t>(count)));
            return;
        }
        if (count < 0 && errno == EINTR) {
            interrupted();
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        ended_ = true;  // end of input, EIO after a hang-up, or another error
        return;
    }
}

void FdKeySource::interrupted() {
    if (hooks_.on_interrupt) hooks_.on_interrupt();
}

}  // namespace velorim
