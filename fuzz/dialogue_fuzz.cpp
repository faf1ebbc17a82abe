// SPDX-License-Identifier: MIT
// Fuzz target: the whole dialogue, from start_console and the banner through
// any number of question cycles, on an in-memory console fed arbitrary keys
// (fuzz_support.hpp spells keys as bytes).
//
// Whatever is typed, the run ends in one of three ways: the keys run out
// (status 0, every key taken), the choice 2 (status 0 right after an Enter),
// or a number too large for a Real (status 6 right after an Enter, with the
// report of the step that asked on the cursor's row). The screen keeps its
// shape throughout, and the work done is bounded by the keys given.
#include <string>

#include "fuzz_support.hpp"
#include "keys/key_tables.hpp"
#include "weekday/dialogue.hpp"
#include "weekday/texts.hpp"

namespace velorim::fuzz {
namespace {

constexpr std::uint8_t KEY_ENTER = keys::ENTER_KEY.code;

// The banner and the first clear, then per key at most one cycle's output:
// its clear, the refusal or the answer, the closing question, the reminder
// and each entry's prompt, cursor and line end.
constexpr std::size_t BANNER_UPDATES = 64;
constexpr std::size_t UPDATES_PER_KEY = 64;

bool reports_error_of_an_entry(const TextScreen& screen) {
    for (const std::uint32_t position :
         {YEAR_ENTRY_POSITION, MONTH_ENTRY_POSITION, DAY_ENTRY_POSITION, CHOICE_ENTRY_POSITION}) {
        const std::string report = "Error 6 at pgm-ctr: " + std::to_string(position);
        if (row_starts_with(screen, screen.cursor_row(), report) &&
            screen.cursor_column() == static_cast<int>(report.size()) + 1) {
            return true;
        }
    }
    return false;
}

void check_dialogue(Bytes bytes) {
    FuzzKeys keys(keys_from_bytes(bytes));
    CheckedDisplay display;
    Console console(keys, display);
    const int status = status_of_run([&] {
        console.start_console();
        run_dialogue(console);
    });
    check(display.finishes == 1, "the display not finished exactly once");
    check(status == 0 || status == ERROR_OVERFLOW, "an exit status other than 0 and 6");
    if (status == ERROR_OVERFLOW) {
        check(keys.last_taken_is(KEY_ENTER), "error 6 reported before Enter");
        check(reports_error_of_an_entry(console.screen()), "no error report on the cursor's row");
    } else if (!keys.end_reported()) {
        check(keys.last_taken_is(KEY_ENTER), "the dialogue ended before the keys ran out");
    } else {
        check(keys.all_taken(), "the end of the keys reported with keys left");
    }
    check(display.updates <= BANNER_UPDATES + UPDATES_PER_KEY * keys.taken(),
          "too much work for the keys given");
}

}  // namespace
}  // namespace velorim::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velorim::fuzz::check_dialogue(velorim::fuzz::Bytes(data, size));
    return 0;
}
