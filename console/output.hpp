// SPDX-License-Identifier: MIT
// What every output of the program does with the one TextScreen, whatever
// shows it: the renderer's sequences on a terminal, a teletype's print, the
// plain pages of a pipe or a file, the Windows console's cells, the page.
//
// An output reads what the screen logged (TextScreen::damage_since, or the
// change log itself) since it last looked; none keeps a copy of the screen
// to compare with. Which output a run gets is chosen once, at start
// (console/output_choice.hpp); the session that owns the terminal, console
// or page holds it, and the Pacer calls it.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "screen/charset.hpp"
#include "screen/text_screen.hpp"

namespace velorim {

// Where an output's bytes go. A sink that fails records it and takes
// nothing more; it never throws.
using Sink = std::function<void(std::string_view)>;

class Output {
public:
    virtual ~Output() = default;

    // After every operation on the screen: an output that prints as it goes
    // (a teletype, the pages) writes what changed.
    virtual void follow(const TextScreen& screen) = 0;
    // The program is about to wait: what the user sees is brought up to the
    // screen.
    virtual void present(const TextScreen& screen) = 0;
    // After an event (a new size, the terminal taken again after a stop):
    // what the user sees is not known any more; the next present shows all
    // of the screen.
    virtual void forget_shown() {}
    // The end: the last screen shown, its cursor on the screen's cursor
    // (drawn: something was shown over the screen found at start).
    virtual void finish(const TextScreen& last, bool drawn) = 0;
    // A failure or a stop: the cursor put below what is on view (drawn as
    // for finish), so that what comes next is said there.
    virtual void abandon(const TextScreen& shown, bool drawn) = 0;
};

// An output that prints text as the screen changes (the teletype, the plain
// pages), in a charset, into a sink: nothing is drawn when the program
// waits, and a failure leaves the text as it stands.
class PrintedOutput : public Output {
public:
    explicit PrintedOutput(Sink sink, const Charset& charset = Charset())
        : sink_(std::move(sink)), charset_(charset) {}

    void present(const TextScreen& /*screen*/) override {}
    void abandon(const TextScreen& /*shown*/, bool /*drawn*/) override {}

protected:
    void print(std::string_view text) const { sink_(text); }
    const Charset& charset() const { return charset_; }

private:
    Sink sink_;
    Charset charset_;
};

// The dialogue on the terminal and the pages on standard output, both at
// once: for standard input a terminal and standard output not.
class BesidePages final : public Output {
public:
    BesidePages(std::unique_ptr<Output> dialogue, std::unique_ptr<Output> pages)
        : dialogue_(std::move(dialogue)), pages_(std::move(pages)) {}

    void follow(const TextScreen& screen) override;
    void present(const TextScreen& screen) override { dialogue_->present(screen); }
    void forget_shown() override { dialogue_->forget_shown(); }
    void finish(const TextScreen& last, bool drawn) override;
    void abandon(const TextScreen& shown, bool drawn) override { dialogue_->abandon(shown, drawn); }

private:
    std::unique_ptr<Output> dialogue_;
    std::unique_ptr<Output> pages_;
};

}  // namespace velorim
