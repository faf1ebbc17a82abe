// SPDX-License-Identifier: MIT
#include "console/output_choice.hpp"

#include <stdexcept>
#include <utility>

#include "console/plain_output.hpp"
#include "console/teletype_output.hpp"

namespace velorim {

// Picks an output from the surroundings, then builds it from the platform's ports. A terminal on
// standard output decides first; otherwise the keys' terminal does. The ports come by value, so
// their sinks can be moved into the outputs.
OutputChoice choose_output(const Surroundings& around) {
    const bool teletype = around.term == "dumb" || around.options.teletype;
    if (around.output_terminal) {
        // Tested before sequences_act, so a TERM of "dumb" gives the teletype even where sequences
        // do not act.
        if (teletype) return OutputChoice::teletype;
        return around.sequences_act ? OutputChoice::screen : OutputChoice::cells;
    }
    // Standard output taken by a pipe or a file while the keys come from the
    // terminal: the dialogue goes to the terminal, as interactive filters do.
    if (around.input_terminal && around.controlling_terminal)
        return teletype ? OutputChoice::teletype_beside_pages : OutputChoice::screen_beside_pages;
    return OutputChoice::pages;
}

std::unique_ptr<Output> make_output(OutputChoice choice, OutputPorts ports) {
    const auto drawn = [&ports] {
        // DrawnOutput keeps a reference to the surface, which must therefore outlive the output.
        if (ports.surface == nullptr) throw std::logic_error("no terminal to draw on");
        return std::make_unique<DrawnOutput>(*ports.surface, ports.capabilities, ports.charset);
    };
    const auto pages = [&ports] {
        // The move uses up the sink, so this may run once per call of make_output; no case below
        // runs it twice.
        return std::make_unique<PlainPages>(std::move(ports.standard_output), ports.charset);
    };
    const auto teletype = [&ports] {
        return std::make_unique<TeletypeOutput>(std::move(ports.terminal_text), ports.charset);
    };
    switch (choice) {
        case OutputChoice::screen:
            return drawn();
        case OutputChoice::cells:
            if (!ports.cells) throw std::logic_error("no console cells to draw in");
            return ports.cells();
        case OutputChoice::teletype:
            return teletype();
        case OutputChoice::pages:
            return pages();
        case OutputChoice::screen_beside_pages:
            return std::make_unique<BesidePages>(drawn(), pages());
        case OutputChoice::teletype_beside_pages: {
            // Made in its own statement, so the teletype is built before the pages; the order of
            // function arguments is not fixed.
            auto dialogue = teletype();
            return std::make_unique<BesidePages>(std::move(dialogue), pages());
        }
    }
    // Reached only by a value outside the enumerators, since each case returns or throws.
    throw std::logic_error("an output choice without an output");
}

}  // namespace velorim
