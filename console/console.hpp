// SPDX-License-Identifier: MIT
// The operations that the dialogue and the numeric entry call: the one
// TextScreen, a source of keys and a display, and the end of the program.
//
// The console talks to the outside through two small seams. On every
// platform one Pacer is both, over the platform's Session (pacer.hpp); tests
// plug in a scripted key source and read the TextScreen back. The end of the
// program never calls exit(): it travels back to run_in_session as a
// ProgramEnd, so that the one object that took the terminal gives it back in
// its destructor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "keys/key_stroke.hpp"
#include "screen/text_screen.hpp"

namespace velorim {

// Where keys come from. An empty answer means that no key will ever come
// again (the input ended, the terminal went away); the program then ends.
class KeySource {
public:
    virtual ~KeySource() = default;
    virtual std::optional<KeyStroke> next_key() = 0;
};

// Where the screen is shown. update() follows every console operation;
// finish() comes once, at the end, with the last screen, which stays visible.
class Display {
public:
    virtual ~Display() = default;
    virtual void update(const TextScreen& screen) = 0;
    virtual void finish(const TextScreen& screen) = 0;
};

// Thrown by end_program and report_error; run_in_session turns it into the
// exit status.
struct ProgramEnd {
    int status = 0;
};

// Exit statuses of the program's own failures (sysexits.h names).
inline constexpr int EXIT_SOFTWARE_FAULT = 70;  // EX_SOFTWARE: an unexpected exception
inline constexpr int EXIT_OUTPUT_LOST = 74;     // EX_IOERR: the output went away

using ErrorCode = std::uint16_t;
inline constexpr ErrorCode ERROR_OVERFLOW = 6;

// The row of a run-time error report: "Error <code> at pgm-ctr: <position>".
std::string error_report(ErrorCode code, std::uint32_t position);

class Console {
public:
    Console(KeySource& keys, Display& display) : keys_(keys), display_(display) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Once, before the dialogue: the cursor is hidden. A new screen is blank
    // with its cursor at the top left.
    void start_console();

    void clear_screen();
    void write_text(Text text);
    void print_text(Text text);
    void end_line();
    void cursor_back();
    void set_cursor_visible(bool visible);

    KeyStroke read_key();
    void wait_key() { (void)read_key(); }

    // Shows "Error <code> at pgm-ctr: <position>" on the next row and ends the
    // program with the error number as exit status.
    [[noreturn]] void report_error(ErrorCode code, std::uint32_t position);
    [[noreturn]] void end_program();

    const TextScreen& screen() const { return screen_; }

private:
    [[noreturn]] void finish(int status);

    KeySource& keys_;
    Display& display_;
    TextScreen screen_;
    bool finished_ = false;
};

}  // namespace velorim
