// SPDX-License-Identifier: MIT
#include "console/output.hpp"

namespace velorim {

// Passes changes to both outputs, the dialogue first; at the end the pages finish before the
// dialogue.
void BesidePages::follow(const TextScreen& screen) {
    dialogue_->follow(screen);
    pages_->follow(screen);
}

void BesidePages::finish(const TextScreen& last, bool drawn) {
    pages_->finish(last, drawn);
    dialogue_->finish(last, drawn);
}

}  // namespace velorim
