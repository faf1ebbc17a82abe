// SPDX-License-Identifier: MIT
// The key decoder under random bytes. The first two bytes choose the
// decoder's options and how the rest is cut into pushes. Checked for every
// input: all bytes are consumed once the wait has expired; cutting the pushes
// anywhere gives the same keys as one push; a key with a character above 7Fh
// carries no scan code, as the keyboard gives none for such characters; a
// character with a scan has the scan of its key; a key without a character
// has a scan of the keyboard's tables (or 0, the unknown key).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "keys/key_decoder.hpp"
#include "keys/key_tables.hpp"

namespace velorim::fuzz {
namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The scans that a key without a character may carry: the named keys with
// each modifier, Alt with a character key or a keypad key, Ctrl+2 (3) and the unknown key (0).
constexpr std::array<bool, 256> make_extended_scans() {
    std::array<bool, 256> scans{};
    scans[0] = true;
    scans[3] = true;
    for (const keys::NamedScans& named : keys::NAMED_SCANS) {
        scans[named.plain] = scans[named.shift] = scans[named.ctrl] = scans[named.alt] = true;
    }
    for (const KeyStroke& key : keys::ASCII_KEYS) {
        const KeyStroke alt = keys::with_alt(key);
        if (alt.code == 0) scans[alt.scan] = true;
    }
    for (const keys::KeypadRow& row : keys::KEYPAD_KEYS) {
        const KeyStroke alt = keys::with_alt(row.key);
        if (alt.code == 0) scans[alt.scan] = true;
    }
    return scans;
}

constexpr std::array<bool, 256> EXTENDED_SCANS = make_extended_scans();

// A character either comes without a scan (a character that no key of the
// layout gives, as with Alt and the keypad digits) or with the scan of its
// key on the layout or the keypad.
bool valid_character_key(const KeyStroke& key) {
    if (key.scan == 0) return true;
    if (key.code >= 0x80) return false;
    if (keys::ASCII_KEYS[key.code] == key) return true;
    for (const keys::KeypadRow& row : keys::KEYPAD_KEYS) {
        if (row.key == key) return true;
    }
    return false;
}

bool valid_key(const KeyStroke& key) {
    return key.code == 0 ? EXTENDED_SCANS[key.scan] : valid_character_key(key);
}

void drain(KeyDecoder& decoder, bool expired, std::vector<KeyStroke>& keys) {
    while (const auto key = decoder.next(expired)) keys.push_back(*key);
}

void settle(KeyDecoder& decoder, std::vector<KeyStroke>& keys) {
    drain(decoder, true, keys);
    check(!decoder.has_partial());
    check(!decoder.next(true).has_value());
}

}  // namespace
}  // namespace velorim::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorim;
    using namespace velorim::fuzz;
    if (size < 2) return 0;
    const KeyDecoderOptions options{
        .erase = (data[0] & 1) != 0 ? std::uint8_t{0x15} : std::uint8_t{0x7F},
        .plain_input = (data[0] & 2) != 0,
    };
    const std::size_t step = 1 + data[1] % 7;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    KeyDecoder whole(options);
    whole.push(bytes);
    std::vector<KeyStroke> keys;
    drain(whole, false, keys);
    settle(whole, keys);

    KeyDecoder cut(options);
    std::vector<KeyStroke> cut_keys;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        cut.push(bytes.substr(at, step));
        drain(cut, false, cut_keys);
    }
    settle(cut, cut_keys);

    check(keys == cut_keys);
    check(keys.size() <= bytes.size());
    check(keys.empty() == bytes.empty());
    for (const KeyStroke& key : keys) check(valid_key(key));
    return 0;
}
