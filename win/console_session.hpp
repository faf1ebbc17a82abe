// SPDX-License-Identifier: MIT
// The Windows console: the one object that takes it, reads its keys, draws the
// screen on it and gives it back: the console's I/O for the Pacer, and the
// only code that calls the console API.
//
// Keys: from the console's key events (processed input, line input and echo
// off, so Ctrl+C is a key), turned into PC key strokes by
// key_stroke_from_console_event; a window-buffer-size event is a resize,
// after which the pacer draws the whole screen again. With standard input
// redirected, keys come from its bytes as plain input (LF or CR LF is Enter).
//
// Drawing, when the pacer asks for it, through one of
//  - the renderer's ECMA-48 sequences, written as UTF-16 with WriteConsoleW,
//    where the console takes ENABLE_VIRTUAL_TERMINAL_PROCESSING and acts on
//    the sequences (a console that takes the mode but prints the sequences,
//    as Wine's does, counts as one without it);
//  - the screen's cells, written with WriteConsoleOutputW into the console's
//    window, elsewhere; the rest of the window blank;
//  - with standard output redirected, the plain text of each screen, as on
//    every platform.
// The cursor is shown and hidden through SetConsoleCursorInfo in both console
// paths (some consoles ignore the sequence for it). A write that fails
// leaves the output lost: nothing more is written.
//
// In a console made for the program alone (waits_before_closing), the end
// waits for a key before the window closes with the program.
//
// Given back on every way out, as found: the input and output modes and the
// cursor's size and visibility; at the end the cursor stands after the last
// screen. The console's close, log-off and shut-down events give it back from
// the control handler's thread, which then ends the program itself; Ctrl+Break
// (always a control event; the console has emptied its input before raising
// it) and Ctrl+C (one only if processed input is on again) are put into the
// input as keys, or, when the keys come from a redirected standard input, end
// the program in the same way.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/drawn_output.hpp"
#include "console/output_choice.hpp"
#include "console/session.hpp"
#include "keys/key_decoder.hpp"
#include "screen/renderer.hpp"
#include "win/window_closing.hpp"

namespace velorim {

// The errno that the line of a lost output names for a failed write's
// GetLastError.
int errno_of(DWORD error);

class ConsoleSession final : public Session, private DrawingSurface {
public:
    // Takes standard input and output as it finds them, and shows the screen
    // as the options ask.
    explicit ConsoleSession(const ConsoleOptions& options = {});
    ~ConsoleSession() override;
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    std::optional<KeyStroke> take_key() override;
    bool keys_ended() const override { return input_ended_; }
    unsigned wait_and_read() override;

    Output& output() override { return *shown_by_; }
    void finish(const TextScreen& last, bool drawn) override;
    void abandon(const TextScreen& shown, bool drawn) override;

    bool output_lost() const override { return lost_; }
    int write_error() const override { return write_error_; }
    void say_error(std::string_view line) override;

    // How the screen is shown, as chosen when the console was taken.
    OutputChoice shown_as() const { return choice_; }

    // The end of a window made for the program alone: waits for a key, the
    // console's title saying so.
    void hold_window_open();

    // From the control handler's thread: true when the event was dealt with.
    bool handle_control_event(DWORD event);

private:
    friend class ConsoleCells;
    friend class ConsoleSequences;

    void take_input();
    void take_output(const ConsoleOptions& options);
    bool virtual_terminal_acts();
    void give_back() const;
    ConsoleCompany company() const;
    [[noreturn]] void end_now() const;

    unsigned read_console_events();
    void read_plain_bytes();

    // The console's window as the surface the renderer's sequences draw on.
    TerminalSize size() const override;
    std::uint64_t setups_sent() const override { return 1; }
    TerminalModes setup_modes() const override { return TerminalModes{true, false}; }  // take_output hid it
    void write(std::string_view bytes) override { write_sequences(bytes); }
    bool reachable() const override { return true; }

    void place_cursor(const TextScreen& screen);
    void show_cursor(bool visible);
    void write_sequences(std::string_view bytes);
    void write_plain(std::string_view bytes);
    void lose_output();
    SMALL_RECT window() const;

    HANDLE input_;
    HANDLE output_;
    bool console_input_ = false;
    bool console_output_ = false;
    DWORD input_mode_found_ = 0;
    DWORD output_mode_found_ = 0;
    CONSOLE_CURSOR_INFO cursor_found_{};
    OutputChoice choice_ = OutputChoice::pages;
    std::unique_ptr<Output> shown_by_;  // the output chosen
    std::u16string wide_;               // kept from frame to frame
    std::optional<bool> cursor_shown_;

    KeyDecoder decoder_;
    std::deque<KeyStroke> keys_;
    bool input_ended_ = false;
    bool lost_ = false;
    int write_error_ = 0;
};

}  // namespace velorim
