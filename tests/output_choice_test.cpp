// SPDX-License-Identifier: MIT
// The output a run gets, as a table of what surrounds the program, and the
// factory's outputs for each choice.
#include "console/output_choice.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.hpp"

namespace velorim::testing {
namespace {

// Checks two steps: which output is chosen for given surroundings, and where the output made for a
// choice sends its text. The first is a table passed row by row to choose_output. For the second,
// run_through connects make_output to three recording strings, plays one short session on a
// TextScreen and returns the strings, so that a test can tell what reached the drawing surface,
// the terminal as plain text and the standard output.
struct ChoiceCase {
    const char* name;
    Surroundings around;
    OutputChoice chosen;
};

void PrintTo(const ChoiceCase& value, std::ostream* out) { *out << value.name; }

// Asks for the teletype; rows with empty braces keep the default options.
constexpr ConsoleOptions TELETYPE{true};

// input terminal, output terminal, TERM, controlling terminal, sequences act, options
const ChoiceCase CHOICE_CASES[] = {
    {"both_terminals", {true, true, "xterm-256color", false, true, {}}, OutputChoice::screen},
    {"keys_from_a_pipe_onto_a_terminal", {false, true, "xterm", false, true, {}}, OutputChoice::screen},
    {"no_term_on_a_terminal", {true, true, "", false, true, {}}, OutputChoice::screen},
    {"dumb_terminal", {true, true, "dumb", false, true, {}}, OutputChoice::teletype},
    {"dumb_terminal_keys_from_a_pipe", {false, true, "dumb", false, true, {}}, OutputChoice::teletype},
    {"teletype_asked_on_a_terminal", {true, true, "xterm", false, true, TELETYPE}, OutputChoice::teletype},
    {"console_without_sequences", {true, true, "", false, false, {}}, OutputChoice::cells},
    {"teletype_asked_on_a_console_without_sequences",
     {true, true, "", false, false, TELETYPE},
     OutputChoice::teletype},
    {"neither_a_terminal", {false, false, "xterm", false, true, {}}, OutputChoice::pages},
    {"neither_a_terminal_teletype_asked",
     {false, false, "xterm", false, true, TELETYPE},
     OutputChoice::pages},
    // Keys from a pipe: nobody types, so the dialogue is not shown beside.
    {"pipes_under_a_controlling_terminal", {false, false, "xterm", true, true, {}}, OutputChoice::pages},
    {"output_piped_from_a_terminal",
     {true, false, "xterm", true, true, {}},
     OutputChoice::screen_beside_pages},
    {"output_piped_from_a_dumb_terminal",
     {true, false, "dumb", true, true, {}},
     OutputChoice::teletype_beside_pages},
    {"output_piped_teletype_asked",
     {true, false, "xterm", true, true, TELETYPE},
     OutputChoice::teletype_beside_pages},
    {"output_piped_without_a_controlling_terminal",
     {true, false, "xterm", false, true, {}},
     OutputChoice::pages},
};

class Choice : public ::testing::TestWithParam<ChoiceCase> {};

// Neighbouring rows differ in few fields, which shows what decides. With a terminal as input,
// piped output and a controlling terminal the choice is screen_beside_pages; take away the
// controlling terminal, or make the input a pipe too, and it is pages. A request for the teletype
// wins over cells on a console without sequences, but changes nothing when neither end is a
// terminal.
TEST_P(Choice, IsTheOneTheSurroundingsCallFor) {
    EXPECT_EQ(choose_output(GetParam().around), GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(Surroundings, Choice, ::testing::ValuesIn(CHOICE_CASES), testing::CaseName{});

// A surface that takes the bytes drawn.
class RecordedSurface final : public DrawingSurface {
public:
    TerminalSize size() const override { return {}; }
    std::uint64_t setups_sent() const override { return 1; }
    TerminalModes setup_modes() const override { return TerminalModes{true, true}; }
    void write(std::string_view bytes) override { drawn += bytes; }
    bool reachable() const override { return true; }
    // Holds everything written, in order and with any control sequences, so the tests search it
    // for text instead of comparing it whole.
    std::string drawn;
};

struct Written {
    RecordedSurface surface;
    std::string terminal_text;
    std::string standard_output;
};

// A page written and cleared, then a prompt, through the output made for
// each choice: what goes where.
Written run_through(OutputChoice choice) {
    // The ports keep the address of this object and of its strings, so it is declared before the
    // output and outlives it.
    Written written;
    OutputPorts ports;
    ports.surface = &written.surface;
    ports.terminal_text = [&written](std::string_view bytes) { written.terminal_text += bytes; };
    ports.standard_output = [&written](std::string_view bytes) { written.standard_output += bytes; };
    const auto output = make_output(choice, std::move(ports));
    TextScreen screen;
    screen.print_text("page");
    // Called after each change, so that the output meets the full page, the cleared screen and the
    // prompt as three separate states.
    output->follow(screen);
    screen.clear_screen();
    output->follow(screen);
    screen.print_text("prompt? ");
    output->follow(screen);
    output->present(screen);
    return written;
}

TEST(MadeOutput, SendsEachChoicesTextWhereItBelongs) {
    const Written screen = run_through(OutputChoice::screen);
    EXPECT_NE(screen.surface.drawn.find("prompt? "), std::string::npos);
    // The joined strings equal the empty string only if both are empty, so one check covers both
    // unused ports.
    EXPECT_EQ(screen.terminal_text + screen.standard_output, "");

    const Written teletype = run_through(OutputChoice::teletype);
    // The page's line is ended, the clearing shows as a form feed on a line of its own, and the
    // prompt stays on an open line.
    EXPECT_EQ(teletype.terminal_text, "page\n\f\nprompt? ");
    EXPECT_EQ(teletype.surface.drawn + teletype.standard_output, "");

    const Written pages = run_through(OutputChoice::pages);
    // Only the page that was cleared arrives here; the prompt, still on the screen at the end, is
    // not part of it.
    EXPECT_EQ(pages.standard_output, "page\n");
    EXPECT_EQ(pages.surface.drawn + pages.terminal_text, "");

    const Written beside = run_through(OutputChoice::screen_beside_pages);
    EXPECT_NE(beside.surface.drawn.find("prompt? "), std::string::npos);
    EXPECT_EQ(beside.standard_output, "page\n");
    EXPECT_EQ(beside.terminal_text, "");

    const Written teletype_beside = run_through(OutputChoice::teletype_beside_pages);
    // The terminal gets the same bytes as with the teletype alone, and the standard output the
    // same as with pages alone.
    EXPECT_EQ(teletype_beside.terminal_text, "page\n\f\nprompt? ");
    EXPECT_EQ(teletype_beside.standard_output, "page\n");
    EXPECT_EQ(teletype_beside.surface.drawn, "");
}

}  // namespace
}  // namespace velorim::testing
