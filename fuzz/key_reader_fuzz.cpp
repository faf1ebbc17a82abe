// SPDX-License-Identifier: MIT
// Fuzz target: the key reader over split reads. The input chooses the
// decoder's options, then a script of chunks of bytes, each coming some time
// after the one before it (0 to 80 ms, around the ESC wait of 40 ms) and
// perhaps with a signal interrupting the wait halfway. The reader runs on a
// scripted input with a clock of its own (no real time passes) and must give
// the keys of the documented rule: bytes that come within ESC_WAIT of an
// incomplete key belong to it, and a key still incomplete when ESC_WAIT has
// passed is settled as what has come; a signal does not restart the wait.
// So with no wait longer than ESC_WAIT, or with plain input (never waited
// for), the keys are those of all the bytes decoded as one piece. The reader
// never spins: its waits are bounded by the script.
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "keys/key_decoder.hpp"
#include "tty/key_reader.hpp"

namespace velorim::fuzz {
namespace {

struct Chunk {
    std::string bytes;
    std::chrono::milliseconds gap;  // since the chunk before
    bool interrupted;               // a signal halfway through the gap
};

std::vector<Chunk> chunks_from(Bytes bytes) {
    std::vector<Chunk> chunks;
    for (std::size_t at = 0; at + 1 < bytes.size();) {
        const std::uint8_t gap = bytes[at++];
        const std::size_t length = 1 + bytes[at++] % 16;
        Chunk chunk{{}, std::chrono::milliseconds(gap % 81), (gap & 0x80) != 0};
        for (std::size_t i = 0; i < length && at < bytes.size(); ++i)
            chunk.bytes += static_cast<char>(bytes[at++]);
        if (!chunk.bytes.empty()) chunks.push_back(chunk);
    }
    return chunks;
}

// The chunks, each readable from its time on, and then the end of the input;
// a wait that would pass an interruption's time ends there, interrupted.
class ScriptedInput : public ByteInput {
public:
    explicit ScriptedInput(const std::vector<Chunk>& chunks) : chunks_(chunks) {
        WaitClock::time_point at = now_;
        for (const Chunk& chunk : chunks_) {
            const WaitClock::time_point before = at;
            at += chunk.gap;
            arrivals_.push_back(at);
            interruptions_.push_back(chunk.interrupted ? std::optional(before + chunk.gap / 2)
                                                       : std::nullopt);
        }
    }

    WaitClock::time_point now() const override { return now_; }

    Readiness wait(std::optional<WaitClock::time_point> deadline, const sigset_t*) override {
        ++waits;
        if (next_ >= chunks_.size()) return Readiness::ready;  // the end of the input
        const WaitClock::time_point arrival = arrivals_[next_];
        std::optional<WaitClock::time_point>& interruption = interruptions_[next_];
        if (interruption && *interruption >= now_ && *interruption < arrival &&
            (!deadline || *interruption < *deadline)) {
            now_ = *interruption;
            interruption.reset();
            return Readiness::interrupted;
        }
        if (deadline && arrival > *deadline) {
            now_ = std::max(now_, *deadline);
            return Readiness::timed_out;
        }
        now_ = std::max(now_, arrival);
        return Readiness::ready;
    }

    ssize_t read(char* bytes, std::size_t size) override {
        if (next_ >= chunks_.size()) return 0;
        check(arrivals_[next_] <= now_, "a chunk read before it came");
        const std::string& chunk = chunks_[next_].bytes;
        const std::size_t count = std::min(size, chunk.size() - taken_);
        chunk.copy(bytes, count, taken_);
        taken_ += count;
        if (taken_ == chunk.size()) {
            ++next_;
            taken_ = 0;
        }
        return static_cast<ssize_t>(count);
    }

    std::size_t waits = 0;

private:
    const std::vector<Chunk>& chunks_;
    std::vector<WaitClock::time_point> arrivals_;
    std::vector<std::optional<WaitClock::time_point>> interruptions_;
    WaitClock::time_point now_{};
    std::size_t next_ = 0;
    std::size_t taken_ = 0;
};

void drain(KeyDecoder& decoder, bool expired, std::vector<KeyStroke>& keys) {
    while (const std::optional<KeyStroke> key = decoder.next(expired)) keys.push_back(*key);
}

void check_split_reads(Bytes bytes) {
    if (bytes.empty()) return;
    const KeyDecoderOptions options{(bytes[0] & 1) != 0 ? std::uint8_t{0x08} : DEFAULT_ERASE,
                                    (bytes[0] & 2) != 0};
    const std::vector<Chunk> chunks = chunks_from(bytes.subspan(1));

    // The rule, on a decoder: a gap longer than ESC_WAIT settles what is
    // incomplete (with plain input nothing is ever waited for).
    KeyDecoder rule(options);
    std::vector<KeyStroke> expected;
    std::string whole;
    bool split = false;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (i > 0 && chunks[i].gap > ESC_WAIT && !options.plain_input) {
            split = split || rule.has_partial();
            drain(rule, true, expected);
        }
        rule.push(chunks[i].bytes);
        drain(rule, false, expected);
        whole += chunks[i].bytes;
    }
    drain(rule, true, expected);

    ScriptedInput input(chunks);
    KeyReader reader(input, options);
    std::vector<KeyStroke> keys;
    for (;;) {
        if (const std::optional<KeyStroke> key = reader.take()) {
            keys.push_back(*key);
            continue;
        }
        if (reader.ended()) break;
        (void)reader.wait_and_read(nullptr);
        check(input.waits <= 3 * chunks.size() + 2, "the reader waits without end");
    }
    check(!reader.take().has_value(), "a key after the end");
    check(keys == expected, "the keys are not those of the ESC rule");

    if (!split) {
        KeyDecoder one_piece(options);
        one_piece.push(whole);
        std::vector<KeyStroke> whole_keys;
        drain(one_piece, false, whole_keys);
        drain(one_piece, true, whole_keys);
        check(keys == whole_keys, "split reads give other keys than the bytes as a whole");
    }
}

}  // namespace
}  // namespace velorim::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velorim::fuzz::check_split_reads(velorim::fuzz::Bytes(data, size));
    return 0;
}
