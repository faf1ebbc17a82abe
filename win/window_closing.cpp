// SPDX-License-Identifier: MIT
#include "win/window_closing.hpp"

namespace velorim {

// Requires all four facts together, so a process count of 0 means no wait.
bool waits_before_closing(const ConsoleCompany& company) {
    return company.attached_processes == 1 && company.keys_from_console && company.screen_on_console &&
           !company.unix_terminal;
}

}  // namespace velorim
