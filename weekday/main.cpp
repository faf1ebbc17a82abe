// SPDX-License-Identifier: MIT
// The program: take the console, run the dialogue, return its exit status.
// The command line is ignored.
#include "console/program.hpp"
#include "weekday/dialogue.hpp"

int main() {
    return velorim::run_on_console([](velorim::Console& console) {
        console.start_console();
        velorim::run_dialogue(console);
    });
}
