// SPDX-License-Identifier: MIT
// The dialogue as one straight sequence of steps: clear, banner, key wait,
// then question cycles until the choice 2. The only values it keeps are the
// year and the choice, each overwritten by its next entry.
#include "weekday/dialogue.hpp"

#include <array>
#include <optional>
#include <span>

#include "console/numeric_entry.hpp"
#include "weekday/texts.hpp"
#include "weekday/weekday_answer.hpp"

namespace velorim {
namespace {

// Each text as a Line; an empty text is an Empty line.
void show_lines(Console& console, std::span<const Text> lines) {
    for (const Text line : lines) {
        console.print_text(line);
        console.end_line();
    }
}

void question_cycle(Console& console) {
    console.clear_screen();
    const Real year = input_number(console, YEAR_PROMPT, YEAR_ENTRY_POSITION);
    // A year in range that is in no calendar group gets no answer either.
    const std::optional<Text> answer = year_in_range(year) ? answer_weekday(console, year) : std::nullopt;
    if (answer) {
        show_lines(console, std::array{*answer});
    } else {
        show_lines(console, REFUSAL_LINES);
    }
    show_lines(console, CLOSING_QUESTION);
}

// Asks until the choice is 1 (returns) or 2 (ends the program).
void closing_choice(Console& console) {
    for (;;) {
        const Real choice = input_number(console, CHOICE_PROMPT, CHOICE_ENTRY_POSITION);
        if (choice == 1) return;
        if (choice == 2) console.end_program();
        show_lines(console, std::array{texts::REMINDER});
    }
}

}  // namespace

bool year_in_range(Real year) {
    // Greater than the last year first, then less than the first.
    if (year > static_cast<Real>(YEAR_MAX)) return false;
    return !(year < static_cast<Real>(YEAR_MIN));
}

void run_dialogue(Console& console) {
    console.clear_screen();
    show_lines(console, BANNER);
    console.wait_key();
    for (;;) {
        question_cycle(console);
        closing_choice(console);
    }
}

}  // namespace velorim
