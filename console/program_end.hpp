// SPDX-License-Identifier: MIT
// What every platform's run_on_console does around its session: the body's
// end turned into an exit status, and a failure said on standard error once
// the session (and with it the terminal or console) is gone.
#pragma once

#include <cstdio>
#include <exception>
#include <functional>

#include "console/console.hpp"

namespace velorim {

// Runs body on the console and returns the status of the ProgramEnd that ends
// it (a body that returns ends the program normally). Any other exception
// goes on, after abandon() has been told.
template <class Abandon>
int run_to_end(Console& console, const std::function<void(Console&)>& body, Abandon&& abandon) {
    try {
        body(console);
        console.end_program();
    } catch (const ProgramEnd& end) {
        return end.status;
    } catch (...) {
        abandon();
        throw;
    }
}

// The status that run returns; an exception out of it is said on standard
// error and gives EXIT_SOFTWARE_FAULT.
inline int status_or_fault(const std::function<int()>& run) {
    try {
        return run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velorim: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "velorim: unexpected failure\n");
    }
    return EXIT_SOFTWARE_FAULT;
}

}  // namespace velorim
