// SPDX-License-Identifier: MIT
// The read loop's steps: wait for bytes (without limit when nothing is
// pending, until the ESC wait's deadline while a key is incomplete) and read
// what has come.
#include "tty/key_reader.hpp"

#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>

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

#if VELORIM_WAIT_PSELECT
// Where there is no ppoll (macOS): pselect sets the mask as atomically. A
// hung-up descriptor is readable to select, and its read ends the keys.
Readiness wait_until_ready(int fd, const timespec* limit, const sigset_t* mask, int beside) {
    if (fd >= FD_SETSIZE || beside >= FD_SETSIZE) return Readiness::ended;  // beyond what an fd_set holds
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    if (beside >= 0) FD_SET(beside, &readable);
    const int result = ::pselect(std::max(fd, beside) + 1, &readable, nullptr, nullptr, limit, mask);
    if (result < 0) return errno == EINTR ? Readiness::interrupted : Readiness::ended;
    if (result == 0) return Readiness::timed_out;
    return beside >= 0 && FD_ISSET(beside, &readable) ? Readiness::interrupted : Readiness::ready;
}
#else
Readiness wait_until_ready(int fd, const timespec* limit, const sigset_t* mask, int beside) {
    // ppoll skips an entry whose descriptor is negative.
    std::array<pollfd, 2> watch{pollfd{fd, POLLIN, 0}, pollfd{beside, POLLIN, 0}};
    const int result = ::ppoll(watch.data(), watch.size(), limit, mask);
    if (result < 0) return errno == EINTR ? Readiness::interrupted : Readiness::ended;
    if (result == 0) return Readiness::timed_out;
    if ((watch[1].revents & POLLIN) != 0) return Readiness::interrupted;
    // Bytes still waiting are read before a hang-up is taken for the end.
    return (watch[0].revents & POLLIN) != 0 ? Readiness::ready : Readiness::ended;
}
#endif

}  // namespace

Readiness wait_readable(int fd, std::optional<WaitClock::time_point> deadline, const sigset_t* mask,
                        int beside) {
    if (!deadline) return wait_until_ready(fd, nullptr, mask, beside);
    const timespec limit = to_timespec(std::max(WaitClock::duration::zero(), *deadline - WaitClock::now()));
    return wait_until_ready(fd, &limit, mask, beside);
}

void undo_start_translation(char* bytes, std::size_t count, const TypedAhead& typed) {
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n' && typed.line_feed_was_return) {
            bytes[i] = '\r';
        } else if (bytes[i] == '\r' && typed.return_was_line_feed) {
            bytes[i] = '\n';
        }
    }
}

ssize_t DescriptorInput::read(char* bytes, std::size_t size) { return ::read(fd_, bytes, size); }

KeyReader::KeyReader(int fd, KeyDecoderOptions options, TypedAhead typed)
    : descriptor_(fd), input_(&descriptor_), decoder_(options), typed_(typed) {}

KeyReader::KeyReader(ByteInput& input, KeyDecoderOptions options, TypedAhead typed)
    : descriptor_(-1), input_(&input), decoder_(options), typed_(typed) {}

bool KeyReader::wait_and_read(const sigset_t* mask) {
    expired_ = false;
    if (decoder_.plain_input() || !decoder_.has_partial()) {
        deadline_.reset();
    } else if (!deadline_) {
        deadline_ = input_->now() + ESC_WAIT;
    }
    const Readiness readiness = input_->wait(deadline_, mask);
    if (readiness == Readiness::interrupted) return false;  // the deadline stands
    deadline_.reset();
    if (readiness == Readiness::timed_out) {
        expired_ = true;
    } else if (readiness == Readiness::ended) {
        ended_ = true;
    } else {
        return read_chunk();
    }
    return true;
}

bool KeyReader::read_chunk() {
    char bytes[CHUNK];
    const ssize_t count = input_->read(bytes, sizeof bytes);
    if (count > 0) {
        const auto length = static_cast<std::size_t>(count);
        const std::size_t early = std::min(length, typed_.bytes);
        undo_start_translation(bytes, early, typed_);
        typed_.bytes -= early;
        decoder_.push(std::string_view(bytes, length));
        return true;
    }
    if (count < 0 && errno == EINTR) return false;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    ended_ = true;  // end of input, EIO after a hang-up, or another error
    return true;
}

}  // namespace velorim
