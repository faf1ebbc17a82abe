// SPDX-License-Identifier: MIT
#include "console/drawn_output.hpp"

namespace velorim {

// Sends the terminal what the renderer composes from the screen, and tells the renderer which
// modes a setup left.
DrawnOutput::DrawnOutput(DrawingSurface& surface, TerminalCapabilities capabilities, const Charset& charset)
    : surface_(surface), renderer_(surface.size(), capabilities, charset) {
    note_setup();
}

void DrawnOutput::note_setup() {
    // With one setup sent and none noted, 1 differs from 0 and the modes are noted; further calls
    // return here until the count changes.
    if (surface_.setups_sent() == setups_noted_) return;
    setups_noted_ = surface_.setups_sent();
    renderer_.note_modes(surface_.setup_modes());
}

void DrawnOutput::send(std::string_view bytes) {
    if (!bytes.empty()) surface_.write(bytes);
}

void DrawnOutput::forget_shown() {
    renderer_.resize(surface_.size());
    renderer_.invalidate();
    note_setup();
}

void DrawnOutput::finish(const TextScreen& last, bool drawn) {
    // Nothing is composed when nothing was drawn or the line has hung up.
    if (drawn && surface_.reachable()) send(renderer_.final_frame(last));
}

void DrawnOutput::abandon(const TextScreen& shown, bool drawn) {
    if (drawn && surface_.reachable()) send(renderer_.end_position(shown));
}

}  // namespace velorim
