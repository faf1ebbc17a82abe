// SPDX-License-Identifier: MIT
// The program: answer --help or --version if asked, say a usage error, write
// the weekday of a date given as three arguments; otherwise take the console,
// run the dialogue and return its exit status.
#include <cerrno>
#include <span>
#include <string_view>

#include "console/program.hpp"
#include "weekday/command_line.hpp"
#include "weekday/dialogue.hpp"
#include "weekday/one_shot.hpp"

namespace velorim {
namespace {

// The text on standard output; EXIT_OUTPUT_LOST and the line that says so
// on standard error when it cannot be written.
int print(std::string_view text) {
    if (say(StandardStream::output, text)) return 0;
    say(StandardStream::error, output_lost_line(errno));
    return EXIT_OUTPUT_LOST;
}

int answer(const OneShotAnswer& answer) {
    if (answer.status != 0) {
        say(StandardStream::error, answer.error);
        return answer.status;
    }
    return print(answer.output);
}

void run_program(Console& console) {
    console.start_console();
    run_dialogue(console);
}

}  // namespace
}  // namespace velorim

int main(int argc, char** argv) {
    const velorim::CommandLine line =
        velorim::read_command_line(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
    switch (line.request) {
        case velorim::CommandLineRequest::help:
            return velorim::print(velorim::help_text());
        case velorim::CommandLineRequest::version:
            return velorim::print(velorim::version_text());
        case velorim::CommandLineRequest::usage_error:
            velorim::say(velorim::StandardStream::error, velorim::usage_error_text(line));
            return velorim::EXIT_USAGE;
        case velorim::CommandLineRequest::weekday:
            return velorim::answer(velorim::answer_date(line.date));
        case velorim::CommandLineRequest::dialogue:
            break;
    }
    return velorim::run_on_console(velorim::run_program, velorim::ConsoleOptions{line.teletype});
}
