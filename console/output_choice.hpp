// SPDX-License-Identifier: MIT
// Which output a run gets, chosen once at start from what surrounds the
// program (choose_output, pure), and the one factory that makes it
// (make_output). Every platform asks here: tty/ and win/ at start, and the
// page has only one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "console/drawn_output.hpp"
#include "console/output.hpp"
#include "screen/charset.hpp"
#include "screen/renderer.hpp"

namespace velorim {

// What the program asks of its console, from its command line.
struct ConsoleOptions {
    bool teletype = false;  // the teletype's print on any terminal (--teletype)
};

// What the program finds around it at start.
struct Surroundings {
    bool input_terminal = false;   // standard input is a terminal
    bool output_terminal = false;  // standard output is a terminal (a console)
    std::string_view term;         // TERM; "dumb" names a terminal that can only print
    // The controlling terminal could be opened, and it is standard input's.
    bool controlling_terminal = false;
    // The terminal acts on control sequences (false: a Windows console without
    // its virtual terminal mode).
    bool sequences_act = true;
    ConsoleOptions options;
};

// How the dialogue is shown. Only what can happen is here: the dialogue on
// the controlling terminal beside the pages needs the keys from it.
enum class OutputChoice : std::uint8_t {
    screen,                 // drawn on standard output, a terminal, by the renderer's sequences
    cells,                  // drawn on standard output, a Windows console, through its cells
    teletype,               // printed on standard output, a terminal, as a teletype prints
    pages,                  // standard output a pipe or a file: the screens as plain text
    screen_beside_pages,    // drawn on the controlling terminal, the pages on standard output
    teletype_beside_pages,  // printed on the controlling terminal, the pages on standard output
};

OutputChoice choose_output(const Surroundings& around);

// Whether the choice draws on a terminal with the renderer (and so takes it
// with its setup sequences), and whether it shows the dialogue on the
// controlling terminal rather than on standard output.
constexpr bool draws_screen(OutputChoice choice) {
    return choice == OutputChoice::screen || choice == OutputChoice::screen_beside_pages;
}
constexpr bool beside_pages(OutputChoice choice) {
    return choice == OutputChoice::screen_beside_pages || choice == OutputChoice::teletype_beside_pages;
}

// Where the outputs' bytes go, as the platform's session gives them; what a
// choice does not use may stay empty.
struct OutputPorts {
    DrawingSurface* surface = nullptr;  // the terminal drawn on
    Sink terminal_text;                 // the terminal a teletype prints on
    Sink standard_output;               // where the pages go
    TerminalCapabilities capabilities;
    Charset charset;
    std::function<std::unique_ptr<Output>()> cells;  // the Windows console's cells
};

std::unique_ptr<Output> make_output(OutputChoice choice, OutputPorts ports);

}  // namespace velorim
