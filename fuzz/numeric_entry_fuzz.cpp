// SPDX-License-Identifier: MIT
// Fuzz target: the number reader over arbitrary lines, and the numeric entry
// (prompt, line editor, number, Real) over arbitrary key streams.
//
// The input is read twice. As a line, it is read number after number from
// the start: every reading stays inside the line, moves forward only, and
// depends only on the characters it took. As keys (fuzz_support.hpp), it
// drives input_number after input_number on a console whose cursor the first
// byte places anywhere in the window, until the keys run out (exit status 0)
// or a number is too large for a Real (error 6 reported after an Enter).
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "console/numeric_entry.hpp"
#include "fuzz_support.hpp"
#include "keys/key_tables.hpp"
#include "number/number_reader.hpp"

namespace velorim::fuzz {
namespace {

constexpr std::uint8_t KEY_ENTER = keys::ENTER_KEY.code;

// (2 − 2^−24) × 2^127, the smallest extended magnitude that no Real holds.
constexpr std::uint16_t TOO_LARGE_EXPONENT = Extended::EXPONENT_BIAS + 127;
constexpr std::uint64_t TOO_LARGE_SIGNIFICAND = 0xFFFFFF8000000000ULL;

bool too_large_for_real(const Extended& value) {
    return value.biased_exponent() > TOO_LARGE_EXPONENT ||
           (value.biased_exponent() == TOO_LARGE_EXPONENT && value.significand() >= TOO_LARGE_SIGNIFICAND);
}

void check_conversion(const Extended& value) {
    const std::optional<Real> real = to_real(value);
    check(real.has_value() == !too_large_for_real(value), "overflow at the wrong magnitude");
    if (real) {
        check(std::isfinite(*real), "a Real that is not finite");
        check(std::signbit(*real) == value.is_negative(), "the sign lost in the conversion");
    }
}

// The reading of line[start...] must be the same when the line ends right
// after the characters it took. The copy is exactly that long, so that the
// address sanitizer sees any read beyond it.
void check_reading_is_local(std::string_view line, std::size_t start, std::size_t end,
                            const Extended& value) {
    const std::size_t length = end;
    const std::unique_ptr<char[]> copy(new char[length == 0 ? 1 : length]);
    if (length != 0) std::memcpy(copy.get(), line.data(), length);
    std::size_t position = start;
    const Extended again = parse_number(std::string_view(copy.get(), length), position);
    check(position == end, "a number read differently once the line ends after it");
    check(again == value, "a number's value depends on what follows it");
}

void check_readings(std::string_view line) {
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t position = start;
        const Extended value = parse_number(line, position);
        check(position >= start, "the read position went back");
        check(position <= line.size(), "the read position went past the line");
        check_reading_is_local(line, start, position, value);
        check_conversion(value);
        // The character that ended the number is skipped to read the next.
        start = position + 1;
    }
}

// The cursor anywhere in the window before the first prompt: up to 1920
// cells written, the last of which leaves a scroll pending.
std::size_t filler_cells(Bytes bytes) {
    constexpr std::size_t WINDOW_CELLS = std::size_t{WINDOW_ROWS} * SCREEN_COLUMNS;
    return bytes.empty() ? 0 : std::min<std::size_t>(bytes[0] * std::size_t{9}, WINDOW_CELLS);
}

constexpr std::array<Text, 4> PROMPTS{"ann\202e", "mois", "jour", "OUI (1) , NON (2) "};

void check_entries(Bytes bytes) {
    FuzzKeys keys(keys_from_bytes(bytes.empty() ? bytes : bytes.subspan(1)));
    CheckedDisplay display;
    Console console(keys, display);
    std::uint32_t entries = 0;
    const int status = status_of_run([&] {
        console.start_console();
        console.write_text(std::string(filler_cells(bytes), 'x'));
        for (;;) {
            const Real value = input_number(console, PROMPTS[entries % PROMPTS.size()], entries + 1);
            ++entries;
            check(std::isfinite(value), "an entry gave a value that is not finite");
            check(keys.last_taken_is(KEY_ENTER), "an entry ended without Enter");
            const TextScreen& screen = console.screen();
            check(screen.cursor_column() == 1 && !screen.wrap_pending(), "an entry did not end its row");
            check(!screen.cursor_visible(), "the cursor left visible after an entry");
        }
    });
    check(display.finishes == 1, "the display not finished exactly once");
    if (status == 0) {
        check(keys.all_taken() && keys.end_reported(), "the entries ended before the keys ran out");
    } else {
        check(status == ERROR_OVERFLOW, "an exit status other than 0 and 6");
        check(keys.last_taken_is(KEY_ENTER), "error 6 reported before Enter");
        const TextScreen& screen = console.screen();
        const std::string report = "Error 6 at pgm-ctr: " + std::to_string(entries + 1);
        check(row_starts_with(screen, screen.cursor_row(), report), "no error report on the cursor's row");
        check(screen.cursor_column() == static_cast<int>(report.size()) + 1,
              "the cursor not right behind the error report");
    }
    // A key costs a bounded number of console operations: a character one,
    // an erased character three; an entry adds its prompt, the cursor shown
    // and hidden again and its line end.
    check(display.updates <= 2 + 10 * (keys.taken() + 1), "too much work for the keys given");
}

}  // namespace
}  // namespace velorim::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const velorim::fuzz::Bytes bytes(data, size);
    velorim::fuzz::check_readings(std::string_view(reinterpret_cast<const char*>(data), size));
    velorim::fuzz::check_entries(bytes);
    return 0;
}
