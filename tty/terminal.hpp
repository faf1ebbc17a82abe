// SPDX-License-Identifier: MIT
// The real terminal: the one object that takes it and gives it back.
//
// Taking it: the modes found on the tty are saved, then raw input is set with
// TCSANOW (no echo, no line buffering, no signal or flow-control keys, no CR/LF
// translation), so that nothing typed ahead is lost; when the program draws on
// the screen, output processing is switched off too and the setup sequences
// are sent. Giving it back, at the end or in the destructor: the setup
// sequences undone in reverse order, then the saved modes exactly as found.
//
// Signals. Every signal whose default action ends the program (SIGTERM,
// SIGHUP, SIGINT, SIGQUIT, the faults such as SIGSEGV and SIGABRT, the
// real-time signals...; all but SIGKILL, and 32 and 33, which glibc keeps for
// itself) gives the terminal back from the handler, on a stack of its own, in
// bounded time: the saved modes with TCSANOW, then a precomputed string in one
// write that cannot block (when the output does not take it at once, what it
// has not taken yet is dropped and the string goes again); then it ends the
// program as that signal would. A signal ignored at start stays ignored.
// SIGWINCH and SIGCONT only raise a flag. They stay blocked except while the
// program waits for a key under wait_mask(), so their flags are handled
// between console operations by whoever waits (take_events()). The stop
// signals (SIGTSTP, SIGTTIN, SIGTTOU) stay blocked even there where the
// system has a signalfd (Linux): one that comes is left pending, the wait
// watching stop_fd() ends on it, and the stop is carried out by unblocking it
// with its default action; a SIGCONT meanwhile discards it. Elsewhere they
// raise a flag as well, and a SIGCONT cancels a stop not yet carried out.
//
// Once a write fails or the line hangs up, the terminal is gone: nothing more
// is written to it.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/session.hpp"
#include "screen/charset.hpp"
#include "screen/renderer.hpp"
#include "screen/terminal_size.hpp"

namespace velorim {

// What the program does with the tty: read single keys from it, draw on it,
// or both.
struct TerminalSetup {
    int input_fd = 0;
    int output_fd = 1;
    bool raw_input = true;     // input_fd is the tty the keys come from
    bool drive_screen = true;  // output_fd is the tty the screen is drawn on
    // The keypad in application mode while the program runs (DECKPAM), so
    // that keypad Enter is told from Ctrl+Enter; not on a terminal whose
    // application keypad sends what other terminals send for function keys.
    bool keypad_application = true;
    // The terminal sends a line feed for keypad Enter (line_feed_is_keypad_enter):
    // a line feed typed is Enter.
    bool line_feed_is_enter = false;
};

// Whether the terminal that TERM names gets the keypad application mode: every
// one but the Linux console, whose application keypad sends ESC O Q, R and S
// for / * - (F2 to F4 elsewhere) and whose numeric keypad sends CR for Enter.
bool wants_keypad_application(std::string_view term);

// The bytes already queued on the tty when the raw modes were set, at start or
// again after a stop: the line discipline took them in under the modes found
// then, which may have turned every CR typed into an LF (ICRNL) or every LF
// into a CR (INLCR).
struct TypedBeforeStart {
    std::size_t bytes = 0;
    bool line_feed_was_return = false;  // ICRNL (and not IGNCR): an LF among them was typed as Enter
    bool return_was_line_feed = false;  // INLCR, with typed CRs turned or dropped: a CR was typed as LF
};

// Writes all of bytes to fd, retrying on EINTR, on short writes and on EAGAIN
// (waiting for the descriptor to take more); false on any other error.
bool write_all_to(int fd, std::string_view bytes);
// The same for plain output, with SIGPIPE held back during the write: a
// reader that has gone away is an error (EPIPE in errno), never a death by
// SIGPIPE, whatever SIGPIPE's disposition.
bool write_all_without_sigpipe(int fd, std::string_view bytes);
// Says a line (UTF-8) on standard error in charset, the locale's.
void say_on_standard_error(std::string_view line, const Charset& charset);

// The bytes sent when the terminal is taken and when it is given back, with
// or without the keypad's application mode.
std::string setup_sequences(bool keypad);
// What the setup sequences leave set: the cursor hidden (DECTCEM reset), the
// default colours (SGR 0).
inline constexpr TerminalModes SETUP_LEAVES{true, true};
std::string restore_sequences(bool keypad);

class Terminal {
public:
    explicit Terminal(TerminalSetup setup);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // The erase character of the modes found at start (VERASE),
    // DEFAULT_ERASE when the input is no tty or has none.
    std::uint8_t erase_char() const;
    // The size of the output tty now (TIOCGWINSZ); 80 x 25 when it is unknown.
    TerminalSize size() const;
    // What was typed before the raw modes were last set (at start, or by
    // take_again), and how it was read.
    const TypedBeforeStart& typed_before_start() const { return typed_before_start_; }

    // Sends all bytes in one write where the system allows it. False, and
    // nothing written, once the terminal is gone.
    bool write_all(std::string_view bytes);
    bool gone() const { return gone_; }
    // How many times the setup sequences were sent: at start, and again each
    // time the terminal is taken again.
    std::uint64_t setups_sent() const { return setups_sent_; }
    // The errno of the write that failed, once gone.
    int write_error() const { return write_error_; }
    // The output line has hung up (asks the line; changes nothing).
    bool hung_up() const;

    // The signal mask to wait for keys under: SIGWINCH, SIGCONT and, where
    // there is no stop_fd(), the stop signals come through only there.
    const sigset_t* wait_mask() const { return &wait_mask_; }
    // The descriptor to watch beside the keys, never to be read: readable
    // while a stop signal is pending, which wait_mask() then keeps blocked
    // (-1 where the system has no such descriptor).
    int stop_fd() const;
    // The events that signals raised since the last call (the EVENT_ bits:
    // SIGWINCH; SIGTSTP, SIGTTIN or SIGTTOU from outside; SIGCONT).
    unsigned take_events();

    // Gives the terminal back: `last` and the restore sequences in one write,
    // then the saved modes. Does nothing the second time.
    void give_back(std::string_view last = {});
    // SIGTSTP, SIGTTIN or SIGTTOU: gives the terminal back, stops as that
    // signal would, and takes it again once the program is continued.
    void stop_until_continued(std::string_view last = {});
    // Raw modes and setup sequences again (after SIGCONT), once the program
    // is in the terminal's foreground job.
    void take_again();

private:
    void take();
    void send_setup();
    void install_handlers();
    void remove_handlers();

    TerminalSetup setup_;
    int modes_fd_ = -1;  // the tty whose modes are changed, -1 for none
    termios saved_{};
    termios raw_{};
    bool taken_ = false;
    bool gone_ = false;
    int write_error_ = 0;
    std::uint64_t setups_sent_ = 0;
    TypedBeforeStart typed_before_start_;
    int stop_signal_ = 0;  // the stop signal of the last EVENT_STOP
    sigset_t old_mask_{};
    sigset_t wait_mask_{};
    std::unique_ptr<char[]> alternate_stack_;  // where the signal handlers run
};

}  // namespace velorim
