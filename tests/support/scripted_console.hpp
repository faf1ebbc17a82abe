// SPDX-License-Identifier: MIT
// A console for in-process tests: keys come from a script, the screen is read
// back from the TextScreen, and the end of the program is caught as a value.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/output.hpp"

namespace velorim::testing {

class ScriptedKeys : public KeySource {
public:
    // Each byte of the text becomes one key with that character code.
    void type(std::string_view text) {
        for (const char c : text) keys_.push_back(KeyStroke{static_cast<std::uint8_t>(c), 0});
    }
    void press(KeyStroke key) { keys_.push_back(key); }
    std::optional<KeyStroke> next_key() override {
        if (keys_.empty()) return std::nullopt;
        const KeyStroke key = keys_.front();
        keys_.pop_front();
        return key;
    }
    std::size_t left() const { return keys_.size(); }

private:
    std::deque<KeyStroke> keys_;
};

// Counts the updates and the end, and keeps the last screen that a clear
// blanked, as it was shown before the clear.
class CountingDisplay : public Display {
public:
    void update(const TextScreen& screen) override {
        ++updates;
        if (screen.clear_count() != last.clear_count()) before_clear = last;
        last = screen;
    }
    void finish(const TextScreen&) override { ++finishes; }
    int updates = 0;
    int finishes = 0;
    TextScreen last;
    TextScreen before_clear;
};

// An output as the console's display: each operation followed, the end
// finished.
class OutputDisplay : public Display {
public:
    explicit OutputDisplay(Output& output) : output_(output) {}
    void update(const TextScreen& screen) override { output_.follow(screen); }
    void finish(const TextScreen& screen) override { output_.finish(screen, true); }

private:
    Output& output_;
};

// A row of the screen as its codes, trailing blanks cut.
inline std::string row_text(const TextScreen& screen, int row) {
    std::string text;
    for (const ScreenCell& cell : screen.row(row)) text.push_back(static_cast<char>(cell.code));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct ScriptedConsole {
    ScriptedKeys keys;
    CountingDisplay display;
    Console console{keys, display};

    // Runs the body until the program ends; returns the exit status, or -1 if
    // the body returned without ending the program.
    int run(const std::function<void(Console&)>& body) {
        try {
            body(console);
        } catch (const ProgramEnd& end) {
            return end.status;
        }
        return -1;
    }
    std::string row(int r) const { return row_text(console.screen(), r); }
};

}  // namespace velorim::testing
