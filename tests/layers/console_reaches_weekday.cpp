// SPDX-License-Identifier: MIT
// Built against the console layer, this must not compile: the console is
// below the program and knows none of its texts.
#include "weekday/dialogue.hpp"
