// SPDX-License-Identifier: MIT
// Decoding works on the front of the buffer: each step either takes a whole
// key (its length and KeyStroke) or answers that the key is not complete yet.
// Sequences are cut by their structure first (ESC [ parameters 30-3F,
// intermediates 20-2F, final 40-7E; ESC O, parameters, final), and only then
// looked up in the tables, so that an unknown one is still consumed whole.
#include "keys/key_decoder.hpp"

#include <algorithm>
#include <iterator>

#include "keys/key_tables.hpp"
#include "screen/cp437.hpp"
#include "screen/utf8.hpp"

namespace velorim {

namespace {

using namespace keys;

// One decoding step; length 0 means that the key at the front is incomplete.
struct Step {
    std::size_t length = 0;
    KeyStroke key{};
    bool open = false;  // a sequence cut at MAX_SEQUENCE: the rest of it is still to come
};

constexpr Step PARTIAL{};

// Longer than the sequence of any key: a sequence still without its final
// byte at this length is settled at once.
constexpr std::size_t MAX_SEQUENCE = 64;

// A sequence as cut from the stream, before its modifiers are applied.
struct Sequence {
    std::size_t length = 0;  // 0: incomplete
    bool named = false;
    Named key = Named::home;
    KeyStroke direct = UNKNOWN_KEY;
    std::uint8_t mods = 0;
    bool open = false;
};

std::uint8_t byte_at(std::string_view bytes, std::size_t index) {
    return static_cast<std::uint8_t>(bytes[index]);
}

bool in_range(std::uint8_t byte, std::uint8_t low, std::uint8_t high) { return byte >= low && byte <= high; }

KeyStroke ascii_key(std::uint8_t byte, const KeyDecoderOptions& options) {
    if (byte == options.erase) return BACKSPACE_KEY;
    if (byte == '\n' && options.line_feed_is_enter) return KEYPAD_ENTER_KEY;
    return ASCII_KEYS[byte];
}

KeyStroke resolve(const Sequence& sequence) {
    if (sequence.named) return {0, named_scan(sequence.key, sequence.mods)};
    if ((sequence.mods & (ALT | META)) != 0) return with_alt(sequence.direct);
    return sequence.direct;
}

Sequence unknown(std::size_t length) {
    Sequence sequence;
    sequence.length = length;
    return sequence;
}

// A sequence without its final byte yet: incomplete, or settled when the
// wait has passed or when it has grown longer than any key's.
Sequence unfinished(std::size_t length, bool expired) {
    if (!expired && length < MAX_SEQUENCE) return Sequence{};
    Sequence sequence = unknown(length);
    sequence.open = !expired;
    return sequence;
}

// A sequence that has reached MAX_SEQUENCE bytes without its final byte is
// cut there, whether or not its final byte has come yet: so the keys do not
// depend on how the bytes were split into reads.
Sequence cut_open(std::size_t length) {
    Sequence sequence = unknown(length);
    sequence.open = true;
    return sequence;
}

Sequence named(std::size_t length, Named key, std::uint8_t mods) {
    Sequence sequence;
    sequence.length = length;
    sequence.named = true;
    sequence.key = key;
    sequence.mods = mods;
    return sequence;
}

// Up to two numeric parameters separated by ';'; an empty one is absent (-1).
struct Params {
    int count = 0;
    int first = -1;
    int second = -1;
    bool valid = true;
};

Params parse_params(std::string_view text) {
    Params params;
    if (text.empty()) return params;
    int* field = &params.first;
    params.count = 1;
    for (const char c : text) {
        if (c == ';') {
            if (++params.count > 2) params.valid = false;
            field = &params.second;
        } else if (c >= '0' && c <= '9' && params.valid) {
            *field = (*field < 0 ? 0 : *field) * 10 + (c - '0');
            if (*field > 999) params.valid = false;
        } else {
            params.valid = false;
        }
    }
    return params;
}

// xterm's modifier parameter: absent is none, 2 to 16 are 1 + the bits.
std::optional<std::uint8_t> modifier(int parameter) {
    if (parameter < 0 || parameter == 1) return std::uint8_t{0};
    if (parameter >= 2 && parameter <= 16) return static_cast<std::uint8_t>(parameter - 1);
    return std::nullopt;
}

Sequence letter_key(std::size_t length, Intro intro, char final_byte, std::uint8_t mods) {
    for (const LetterRow& row : LETTER_KEYS) {
        if (row.intro == intro && row.final_byte == final_byte) {
            return named(length, row.key, static_cast<std::uint8_t>(mods | row.implied));
        }
    }
    if (intro == Intro::ss3) {
        for (const KeypadRow& row : KEYPAD_KEYS) {
            if (row.final_byte == final_byte) {
                Sequence sequence = unknown(length);
                sequence.direct = row.key;
                sequence.mods = mods;
                return sequence;
            }
        }
    }
    return unknown(length);
}

Sequence tilde_key(std::size_t length, const Params& params, char final_byte) {
    const std::optional<std::uint8_t> mods = modifier(params.second);
    if (!mods) return unknown(length);
    for (const TildeRow& row : TILDE_KEYS) {
        if (row.number == params.first) {
            const auto all = static_cast<std::uint8_t>(*mods | row.implied | tilde_final_mods(final_byte));
            return named(length, row.key, all);
        }
    }
    return unknown(length);
}

// ESC [ params final, with the parameters at [2, params_end).
Sequence csi_key(std::string_view bytes, std::size_t params_end, bool intermediates) {
    const std::size_t length = params_end + 1;
    const char final_byte = bytes[params_end];
    const Params params = parse_params(bytes.substr(2, params_end - 2));
    if (intermediates || !params.valid) return unknown(length);
    if (final_byte == '~' || tilde_final_mods(final_byte) != 0) return tilde_key(length, params, final_byte);
    // Letter keys carry no number but "1" before xterm's modifier.
    if (params.first > 1) return unknown(length);
    const std::optional<std::uint8_t> mods = modifier(params.second);
    if (!mods) return unknown(length);
    return letter_key(length, Intro::csi, final_byte, *mods);
}

Sequence parse_linux(std::string_view bytes, bool expired) {
    if (bytes.size() == 3) return expired ? unknown(3) : Sequence{};
    const std::uint8_t final_byte = byte_at(bytes, 3);
    if (!in_range(final_byte, 0x40, 0x7E)) return unknown(3);
    return letter_key(4, Intro::linux_console, static_cast<char>(final_byte), 0);
}

Sequence parse_csi(std::string_view bytes, bool expired) {
    if (bytes.size() > 2 && bytes[2] == '[') return parse_linux(bytes, expired);
    bool intermediates = false;
    bool misplaced = false;
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        if (i == MAX_SEQUENCE) return cut_open(i);
        const std::uint8_t byte = byte_at(bytes, i);
        if (byte == '$' || in_range(byte, 0x40, 0x7E)) {
            // rxvt ends Shift keys with '$', an intermediate byte elsewhere.
            return misplaced ? unknown(i + 1) : csi_key(bytes, i, intermediates);
        }
        if (in_range(byte, 0x30, 0x3F)) {
            misplaced = misplaced || intermediates;
        } else if (in_range(byte, 0x20, 0x2F)) {
            intermediates = true;
        } else {
            return unknown(i);  // cut short; the byte starts a new key
        }
    }
    return unfinished(bytes.size(), expired);
}

Sequence parse_ss3(std::string_view bytes, bool expired) {
    std::size_t i = 2;
    while (i < bytes.size() && i < MAX_SEQUENCE && in_range(byte_at(bytes, i), 0x30, 0x3F)) ++i;
    if (i == MAX_SEQUENCE && i < bytes.size()) return cut_open(i);
    if (i == bytes.size()) return unfinished(i, expired);
    const std::uint8_t final_byte = byte_at(bytes, i);
    if (!in_range(final_byte, 0x40, 0x7E)) return unknown(i);
    // Old xterms put the modifier alone (ESC O 2 P), newer ones after "1;".
    const Params params = parse_params(bytes.substr(2, i - 2));
    if (!params.valid || params.first == 0) return unknown(i + 1);
    int parameter = params.first;
    if (params.count == 2) {
        if (params.first > 1) return unknown(i + 1);
        parameter = params.second;
    }
    const std::optional<std::uint8_t> mods = modifier(parameter);
    if (!mods) return unknown(i + 1);
    return letter_key(i + 1, Intro::ss3, static_cast<char>(final_byte), *mods);
}

// bytes begins with ESC [ or ESC O.
Sequence parse_sequence(std::string_view bytes, bool expired) {
    return bytes[1] == '[' ? parse_csi(bytes, expired) : parse_ss3(bytes, expired);
}

Step settle_sequence(std::string_view bytes, bool expired, const KeyDecoderOptions& options) {
    if (bytes.size() == 2 && expired && !options.plain_input) {
        return {2, with_alt(ascii_key(byte_at(bytes, 1), options))};  // Alt+[ or Alt+O
    }
    const Sequence sequence = parse_sequence(bytes, expired);
    if (sequence.length == 0) return PARTIAL;
    return {sequence.length, resolve(sequence), sequence.open};
}

// ESC ESC: Alt with a sequence key (rxvt), or Esc pressed twice.
Step parse_alt_sequence(std::string_view bytes, bool expired) {
    if (bytes.size() == 2) return expired ? Step{1, ESC_KEY} : PARTIAL;
    if (bytes[2] != '[' && bytes[2] != 'O') return {1, ESC_KEY};
    if (bytes.size() == 3) return expired ? Step{1, ESC_KEY} : PARTIAL;
    Sequence sequence = parse_sequence(bytes.substr(1), expired);
    if (sequence.length == 0) return PARTIAL;
    sequence.mods = static_cast<std::uint8_t>(sequence.mods | ALT);
    return {sequence.length + 1, resolve(sequence), sequence.open};
}

Step parse_escape(std::string_view bytes, bool expired, const KeyDecoderOptions& options) {
    if (bytes.size() == 1) return expired ? Step{1, ESC_KEY} : PARTIAL;
    const std::uint8_t second = byte_at(bytes, 1);
    if (second == '[' || second == 'O') return settle_sequence(bytes, expired, options);
    if (options.plain_input || second >= 0x80) return {1, ESC_KEY};
    if (second == ESC) return parse_alt_sequence(bytes, expired);
    return {2, with_alt(ascii_key(second, options))};
}

// One UTF-8 character; the longest valid beginning of a bad one is one key.
Step parse_utf8(std::string_view bytes, bool expired) {
    const Utf8Read read = read_utf8(bytes);
    switch (read.status) {
        case Utf8Read::Status::whole:
            break;
        case Utf8Read::Status::cut_short:
            return expired ? Step{read.length, UNKNOWN_KEY} : PARTIAL;
        case Utf8Read::Status::malformed:
            return {read.length, UNKNOWN_KEY};
    }
    const std::optional<std::uint8_t> code = cp437_from_unicode(read.character);
    return {read.length, code ? KeyStroke{*code, 0} : UNKNOWN_KEY};
}

Step parse_key(std::string_view bytes, bool expired, const KeyDecoderOptions& options) {
    const std::uint8_t first = byte_at(bytes, 0);
    if (first == ESC) return parse_escape(bytes, expired, options);
    if (first >= 0x80 && !options.charset.utf8()) {
        const std::optional<std::uint8_t> code = options.charset.typed(first);
        return {1, code ? KeyStroke{*code, 0} : UNKNOWN_KEY};
    }
    if (first >= 0x80) return parse_utf8(bytes, expired);
    if (options.plain_input && (first == '\n' || first == '\r')) return {1, ENTER_KEY};
    return {1, ascii_key(first, options)};
}

}  // namespace

bool line_feed_is_keypad_enter(std::string_view term) {
    // std::any_of, not std::ranges: Emscripten's libc++ has no ranges algorithms.
    return std::any_of(std::begin(LINE_FEED_ENTER_TERMS), std::end(LINE_FEED_ENTER_TERMS),
                       [term](std::string_view name) { return term.starts_with(name); });
}

// Room for a read of a key source and a partial key before it: the buffer is
// allocated once, at the start, whatever the length of the input.
constexpr std::size_t BUFFER_CAPACITY = 512;

KeyDecoder::KeyDecoder(KeyDecoderOptions options) : options_(options) { buffer_.reserve(BUFFER_CAPACITY); }

void KeyDecoder::push(std::string_view bytes) {
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > 4096) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

// The rest of a sequence cut at MAX_SEQUENCE, by the rules that cut it whole:
// a CSI's parameter and intermediate bytes up to its final byte (rxvt's '$'
// among them), an SS3's parameters up to its final byte; any other byte ends
// it and starts a new key. False while it may go on.
bool KeyDecoder::drop_open_sequence(bool expired) {
    const std::string_view rest = std::string_view(buffer_).substr(start_);
    const bool csi = dropping_ == Dropping::csi_rest;
    const auto continues = [csi](std::uint8_t byte) {
        return csi ? in_range(byte, 0x20, 0x3F) && byte != '$' : in_range(byte, 0x30, 0x3F);
    };
    std::size_t dropped = 0;
    while (dropped < rest.size() && continues(byte_at(rest, dropped))) ++dropped;
    start_ += dropped;
    if (dropped == rest.size()) {
        if (expired) dropping_ = Dropping::nothing;
        return dropping_ == Dropping::nothing;
    }
    const std::uint8_t next_byte = byte_at(rest, dropped);
    if (in_range(next_byte, 0x40, 0x7E) || (csi && next_byte == '$')) ++start_;
    dropping_ = Dropping::nothing;
    return true;
}

std::optional<KeyStroke> KeyDecoder::next(bool expired) {
    if (dropping_ != Dropping::nothing && !drop_open_sequence(expired)) return std::nullopt;
    std::string_view rest = std::string_view(buffer_).substr(start_);
    if (after_cr_ && !rest.empty()) {
        if (rest.front() == '\n') {
            rest.remove_prefix(1);  // the LF of a CR LF pair
            ++start_;
        }
        after_cr_ = false;
    }
    if (rest.empty()) return std::nullopt;
    const Step step = parse_key(rest, expired, options_);
    if (step.length == 0) return std::nullopt;
    start_ += step.length;
    // ESC [ or ESC O, after the Alt prefix's ESC if there is one.
    if (step.open) {
        const char intro = rest[1] == ESC ? rest[2] : rest[1];
        dropping_ = intro == '[' ? Dropping::csi_rest : Dropping::ss3_rest;
    }
    after_cr_ = options_.plain_input && rest.front() == '\r';
    return step.key;
}

bool KeyDecoder::has_partial() const {
    if (dropping_ != Dropping::nothing) return true;
    std::string_view rest = std::string_view(buffer_).substr(start_);
    if (after_cr_ && !rest.empty() && rest.front() == '\n') rest.remove_prefix(1);
    return !rest.empty() && parse_key(rest, false, options_).length == 0;
}

}  // namespace velorim
