// SPDX-License-Identifier: MIT
// Built against the screen layer alone, this must not compile: the screen
// knows nothing of terminals.
#include "tty/terminal.hpp"
