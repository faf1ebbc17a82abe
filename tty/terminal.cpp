// SPDX-License-Identifier: MIT
#include "tty/terminal.hpp"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include "keys/key_decoder.hpp"

namespace velorim {
namespace {

// Sent when the terminal is taken, each undone at the end in reverse order.
// The first ones put right what an earlier program may have left set; the
// end leaves those as a terminal's user expects them rather than as found
// (which no terminal can tell).
constexpr std::string_view SETUP_MODES =
    "\x0f"      // SI: G0 into use, in case an earlier program left G1 in (SO)
    "\x1b(B"    // SCS: G0 is ASCII, not the line-drawing set
    "\x1b[4l"   // IRM reset: replace mode; cells are overwritten, not pushed right
    "\x1b[?6l"  // DECOM reset: cursor positions count from the screen's corner
    "\x1b[0m";  // SGR 0: the default colours and no attributes
constexpr std::string_view SETUP_KEYPAD =
    "\x1b=";  // DECKPAM: keypad application mode, so that keypad Enter is ESC O M
constexpr std::string_view SETUP_SCREEN =
    "\x1b[?7l"    // DECAWM reset: autowrap off; the screen model does its own wrapping
    "\x1b[?25l";  // DECTCEM reset: cursor hidden
constexpr std::string_view RESTORE_SCREEN =
    "\x1b[?25h"                                       // DECTCEM set: cursor shown
    "\x1b[?7h";                                       // DECAWM set: autowrap on
constexpr std::string_view RESTORE_KEYPAD = "\x1b>";  // DECKPNM: keypad numeric mode
// DECOM is left reset, and not sent again: resetting it homes the cursor,
// which must stay below the last screen.
constexpr std::string_view RESTORE_MODES =
    "\x1b[0m"  // SGR 0: the default colours, whatever the drawing set
    "\x1b[4l"  // IRM reset: insert mode off
    "\x1b(B"   // SCS: G0 is ASCII
    "\x0f";    // SI: G0 in use
constexpr std::size_t RESTORE_LENGTH = RESTORE_SCREEN.size() + RESTORE_KEYPAD.size() + RESTORE_MODES.size();

std::string setup_sequences(bool keypad) {
    std::string bytes(SETUP_MODES);
    if (keypad) bytes += SETUP_KEYPAD;
    bytes += SETUP_SCREEN;
    return bytes;
}

std::string restore_sequences(bool keypad) {
    std::string bytes(RESTORE_SCREEN);
    if (keypad) bytes += RESTORE_KEYPAD;
    bytes += RESTORE_MODES;
    return bytes;
}

// A signal may cut a drawing write in the middle of a control sequence; CAN
// ends such a sequence before the restore sequences follow.
constexpr char CANCEL = '\x18';

constexpr std::array FATAL_SIGNALS{SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array FLAG_SIGNALS{SIGWINCH, SIGTSTP, SIGCONT};
constexpr std::array HANDLED_SIGNALS{SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE};

// What the signal handlers of the one Terminal need, set before they are
// installed and read by them only.
struct SignalState {
    volatile sig_atomic_t taken = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t stop = 0;
    volatile sig_atomic_t continued = 0;
    int modes_fd = -1;
    int output_fd = -1;
    termios saved{};
    std::array<char, RESTORE_LENGTH + 1> restore{};
    std::size_t restore_length = 0;
    std::array<struct sigaction, HANDLED_SIGNALS.size()> previous{};
    bool exists = false;
};
SignalState signal_state;

bool line_hung_up(int fd) {
    pollfd entry{fd, POLLOUT, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

extern "C" void give_back_and_end(int signal_number) {
    if (signal_state.taken) {
        signal_state.taken = 0;
        const int fd = signal_state.output_fd;
        if (signal_state.restore_length > 0 && fd >= 0 && !line_hung_up(fd)) {
            const char* next = signal_state.restore.data();
            std::size_t left = signal_state.restore_length;
            while (left > 0) {
                const ssize_t n = ::write(fd, next, left);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                next += n;
                left -= static_cast<std::size_t>(n);
            }
        }
        if (signal_state.modes_fd >= 0) ::tcsetattr(signal_state.modes_fd, TCSANOW, &signal_state.saved);
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
    ::raise(signal_number);  // delivered, with its default action, when the handler returns
}

extern "C" void raise_flag(int signal_number) {
    if (signal_number == SIGWINCH) signal_state.resized = 1;
    if (signal_number == SIGTSTP) signal_state.stop = 1;
    if (signal_number == SIGCONT) signal_state.continued = 1;
}

termios raw_modes(termios modes, const TerminalSetup& setup) {
    if (setup.raw_input) {
        // No CR/LF translation, no flow control, breaks and parity as bytes.
        modes.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
        // No echo, no line buffering, no signal keys, no literal-next key.
        modes.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        modes.c_cflag &= ~tcflag_t(CSIZE | PARENB);
        modes.c_cflag |= CS8;
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
    }
    // The drawing goes to the screen byte for byte.
    if (setup.drive_screen) modes.c_oflag &= ~tcflag_t(OPOST);
    return modes;
}

void set_action(int signal_number, void (*handler)(int), struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int fatal : FATAL_SIGNALS) sigaddset(&action.sa_mask, fatal);
    ::sigaction(signal_number, &action, previous);
}

// Right after the raw modes are set: how many bytes the line discipline
// already holds, read under the modes found.
TypedBeforeStart queued_at_start(int fd, const termios& found) {
    int queued = 0;
    if (::ioctl(fd, FIONREAD, &queued) != 0 || queued <= 0) return {};
    const bool cr_dropped = (found.c_iflag & IGNCR) != 0;
    const bool cr_turned = (found.c_iflag & ICRNL) != 0 && !cr_dropped;
    const bool lf_turned = (found.c_iflag & INLCR) != 0;
    return TypedBeforeStart{static_cast<std::size_t>(queued), cr_turned,
                            lf_turned && (cr_turned || cr_dropped)};
}

bool ignored_at_start(int signal_number) {
    struct sigaction current {};
    ::sigaction(signal_number, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

}  // namespace

bool wants_keypad_application(std::string_view term) { return term.substr(0, 5) != "linux"; }

bool write_all_to(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd entry{fd, POLLOUT, 0};
            if (::poll(&entry, 1, -1) < 0 && errno != EINTR) return false;
            if ((entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
        } else {
            return false;  // EIO, EPIPE and the rest: the other side is gone
        }
    }
    return true;
}

Terminal::Terminal(TerminalSetup setup) : setup_(setup) {
    if (signal_state.exists) throw std::logic_error("the terminal is already taken");
    modes_fd_ = setup.raw_input ? setup.input_fd : (setup.drive_screen ? setup.output_fd : -1);
    if (modes_fd_ >= 0 && ::tcgetattr(modes_fd_, &saved_) != 0)
        throw std::system_error(errno, std::generic_category(), "reading the terminal modes");
    raw_ = raw_modes(saved_, setup);

    signal_state.modes_fd = modes_fd_;
    signal_state.output_fd = setup.drive_screen ? setup.output_fd : -1;
    signal_state.saved = saved_;
    signal_state.restore_length = 0;
    if (setup.drive_screen) {
        const std::string restore = restore_sequences(setup.keypad_application);
        signal_state.restore[0] = CANCEL;
        std::memcpy(signal_state.restore.data() + 1, restore.data(), restore.size());
        signal_state.restore_length = restore.size() + 1;
    }
    install_handlers();
    signal_state.exists = true;
    take();
}

Terminal::~Terminal() {
    give_back();
    remove_handlers();
    signal_state.exists = false;
}

void Terminal::install_handlers() {
    sigset_t flagged;
    sigemptyset(&flagged);
    for (const int s : FLAG_SIGNALS) sigaddset(&flagged, s);
    ::sigprocmask(SIG_BLOCK, &flagged, &old_mask_);
    wait_mask_ = old_mask_;
    for (const int s : FLAG_SIGNALS) sigdelset(&wait_mask_, s);

    for (std::size_t i = 0; i < HANDLED_SIGNALS.size(); ++i) {
        const int s = HANDLED_SIGNALS[i];
        struct sigaction& previous = signal_state.previous[i];
        ::sigaction(s, nullptr, &previous);
        if (s == SIGPIPE) {
            set_action(s, SIG_IGN, nullptr);  // a closed output is an error value, not a death
        } else if (s == SIGWINCH || s == SIGCONT) {
            set_action(s, raise_flag, nullptr);
        } else if (!ignored_at_start(s)) {  // what the caller ignores stays ignored
            set_action(s, s == SIGTSTP ? raise_flag : give_back_and_end, nullptr);
        }
    }
}

void Terminal::remove_handlers() {
    for (std::size_t i = 0; i < HANDLED_SIGNALS.size(); ++i)
        ::sigaction(HANDLED_SIGNALS[i], &signal_state.previous[i], nullptr);
    ::sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

void Terminal::take() {
    signal_state.taken = 1;  // from here on a fatal signal gives the terminal back
    taken_ = true;
    if (modes_fd_ >= 0 && ::tcsetattr(modes_fd_, TCSANOW, &raw_) != 0) {
        const int error = errno;
        signal_state.taken = 0;
        taken_ = false;
        remove_handlers();
        signal_state.exists = false;
        throw std::system_error(error, std::generic_category(), "setting the terminal modes");
    }
    if (setup_.raw_input) typed_before_start_ = queued_at_start(modes_fd_, saved_);
    if (setup_.drive_screen) write_all(setup_sequences(setup_.keypad_application));
}

void Terminal::take_again() {
    if (gone_) return;
    signal_state.taken = 1;
    taken_ = true;
    if (modes_fd_ >= 0) ::tcsetattr(modes_fd_, TCSANOW, &raw_);
    if (setup_.drive_screen) write_all(setup_sequences(setup_.keypad_application));
}

void Terminal::give_back(std::string_view last) {
    if (!taken_) return;
    taken_ = false;
    if (setup_.drive_screen && !hung_up()) {
        std::string bytes(last);
        bytes += restore_sequences(setup_.keypad_application);
        write_all(bytes);
    }
    if (modes_fd_ >= 0) ::tcsetattr(modes_fd_, TCSANOW, &saved_);
    signal_state.taken = 0;
}

void Terminal::stop_until_continued(std::string_view last) {
    give_back(last);
    struct sigaction ours {};
    set_action(SIGTSTP, SIG_DFL, &ours);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::raise(SIGTSTP);                            // pending while blocked,
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the program stops here
    ::sigprocmask(SIG_BLOCK, &stop, nullptr);    // and goes on here once continued
    ::sigaction(SIGTSTP, &ours, nullptr);

    // The SIGCONT that continued the program is dealt with right here.
    sigset_t cont;
    sigemptyset(&cont);
    sigaddset(&cont, SIGCONT);
    const timespec no_wait{};
    while (::sigtimedwait(&cont, nullptr, &no_wait) == SIGCONT) {
    }
    signal_state.continued = 0;
    take_again();
}

unsigned Terminal::take_events() {
    unsigned events = 0;
    if (signal_state.resized) events |= EVENT_RESIZED;
    if (signal_state.stop) events |= EVENT_STOP;
    if (signal_state.continued) events |= EVENT_CONTINUED;
    signal_state.resized = 0;
    signal_state.stop = 0;
    signal_state.continued = 0;
    return events;
}

bool Terminal::write_all(std::string_view bytes) {
    if (gone_) return false;
    if (!write_all_to(setup_.output_fd, bytes)) gone_ = true;
    return !gone_;
}

bool Terminal::hung_up() const { return line_hung_up(setup_.output_fd); }

std::uint8_t Terminal::erase_char() const {
    if (!setup_.raw_input || saved_.c_cc[VERASE] == _POSIX_VDISABLE) return DEFAULT_ERASE;
    return static_cast<std::uint8_t>(saved_.c_cc[VERASE]);
}

TerminalSize Terminal::size() const {
    winsize window{};
    const int fd = setup_.drive_screen ? setup_.output_fd : setup_.input_fd;
    if (::ioctl(fd, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0)
        return TerminalSize{window.ws_row, window.ws_col};
    return TerminalSize{};
}

}  // namespace velorim
