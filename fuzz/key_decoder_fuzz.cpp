// The key decoder under random bytes. The first two bytes choose the
// decoder's options and how the rest is cut into pushes. Checked for every
// input: all bytes are consumed once the wait has expired; cutting the pushes
// anywhere gives the same keys as one push; a key with a character above 7Fh
// carries no scan code, as the keyboard gives none for such characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/key_decoder.hpp"

namespace {

using velorim::KeyDecoder;
using velorim::KeyDecoderOptions;
using velorim::KeyStroke;

void check(bool condition) {
    if (!condition) std::abort();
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
    for (const KeyStroke& key : keys) check(key.code < 0x80 || key.scan == 0);
    return 0;
}
