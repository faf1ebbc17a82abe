// SPDX-License-Identifier: MIT
// The screen drawn on a terminal by the Renderer's control sequences: on a
// POSIX terminal (tty/) or a Windows console that acts on them (win/).
//
// The renderer's shadow is the only record of what the terminal shows; it
// follows the screen's change log. What the terminal's setup leaves set
// (the cursor hidden, the default colours) is told by the surface, once per
// setup sent, so that no frame sends it again.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/output.hpp"
#include "screen/renderer.hpp"

namespace velorim {

// The terminal a DrawnOutput draws on, as its owner gives it.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;
    virtual TerminalSize size() const = 0;
    // How many times the setup has been sent (it is sent again when the
    // terminal is taken again), and what it leaves set.
    virtual std::uint64_t setups_sent() const = 0;
    virtual TerminalModes setup_modes() const = 0;
    // Bytes to the terminal; once a write failed, nothing more goes.
    virtual void write(std::string_view bytes) = 0;
    // The cursor can still be placed at the end: the line has not hung up.
    virtual bool reachable() const = 0;
};

class DrawnOutput final : public Output {
public:
    DrawnOutput(DrawingSurface& surface, TerminalCapabilities capabilities, const Charset& charset);

    void follow(const TextScreen& /*screen*/) override {}
    void present(const TextScreen& screen) override { send(renderer_.render(screen)); }
    void forget_shown() override;
    void finish(const TextScreen& last, bool drawn) override;
    void abandon(const TextScreen& shown, bool drawn) override;

private:
    void send(std::string_view bytes);
    void note_setup();

    DrawingSurface& surface_;
    Renderer renderer_;
    std::uint64_t setups_noted_ = 0;
};

}  // namespace velorim
