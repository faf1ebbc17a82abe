// SPDX-License-Identifier: MIT
#include "tty/terminal.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/signalfd.h>
#endif

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "console/program.hpp"
#include "keys/key_decoder.hpp"
#include "screen/cp437.hpp"
#include "screen/utf8.hpp"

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
    "\x1b[m";   // SGR 0: the default colours and no attributes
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
    "\x1b[m"   // SGR 0: the default colours, whatever the drawing set
    "\x1b[4l"  // IRM reset: insert mode off
    "\x1b(B"   // SCS: G0 is ASCII
    "\x0f";    // SI: G0 in use
constexpr std::size_t RESTORE_LENGTH = RESTORE_SCREEN.size() + RESTORE_KEYPAD.size() + RESTORE_MODES.size();

// A signal may cut a drawing write in the middle of a control sequence; CAN
// ends such a sequence before the restore sequences follow.
constexpr char CANCEL = '\x18';

// The signals whose default action ends the program, all that can be caught:
// each gives the terminal back first. SIGKILL is beyond reach.
constexpr int FIXED_FATAL_SIGNALS[] = {
    SIGTERM,   SIGHUP,  SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
    SIGXCPU,   SIGXFSZ, SIGSYS, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,   SIGTRAP,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#if defined(SIGPOLL) && defined(__linux__)
    SIGPOLL,  // SIGIO: fatal by default on Linux only
#endif
};
// The stop signals that can be caught: each gives the terminal back, then
// stops the program as it would have.
constexpr std::array STOP_SIGNALS{SIGTSTP, SIGTTIN, SIGTTOU};
constexpr std::array FLAG_SIGNALS{SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};

// Calls f with every fatal signal: the fixed ones, then the real-time ones.
template <typename F>
void for_each_fatal_signal(F f) {
    for (const int s : FIXED_FATAL_SIGNALS) f(s);
#ifdef SIGRTMIN
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
#endif
}

// The handlers may run on a stack of their own, so that an overflow of the
// program's stack still gives the terminal back.
constexpr std::size_t MIN_ALTERNATE_STACK = std::size_t{64} * 1024;
std::size_t alternate_stack_size() { return std::max<std::size_t>(SIGSTKSZ, MIN_ALTERNATE_STACK); }

// What the signal handlers of the one Terminal need, set before they are
// installed and read by them only.
struct SignalState {
    volatile sig_atomic_t taken = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t stop = 0;  // the stop signal that came, 0 for none
    volatile sig_atomic_t continued = 0;
    // The terminal whose keys the program reads is given back for a stop:
    // its interrupt and quit keys raise signals again until it is taken.
    volatile sig_atomic_t away = 0;
    int modes_fd = -1;
    int output_fd = -1;
    int restore_fd = -1;  // the output tty opened again without blocking, -1 for none
    int stop_fd = -1;     // a signalfd readable while a stop signal is pending, -1 for none
    termios saved{};
    std::array<char, RESTORE_LENGTH + 1> restore{};
    std::size_t restore_length = 0;
    std::array<struct sigaction, NSIG> previous{};
    std::array<bool, NSIG> handled{};
    stack_t previous_stack{};
    bool exists = false;
};
SignalState signal_state;

bool line_hung_up(int fd) {
    pollfd entry{fd, POLLOUT, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// One write that cannot wait: through the descriptor opened without blocking,
// or else only when the output takes bytes at once. True when all of it went.
bool write_at_once(const char* bytes, std::size_t length) {
    const int fd = signal_state.restore_fd >= 0 ? signal_state.restore_fd : signal_state.output_fd;
    if (fd == signal_state.output_fd) {
        pollfd entry{fd, POLLOUT, 0};
        if (::poll(&entry, 1, 0) != 1 || entry.revents != POLLOUT) return false;
    }
    return ::write(fd, bytes, length) == static_cast<ssize_t>(length);
}

// The restore in one write that cannot wait. A terminal that does not take it
// at once has its queue full of frames it has not shown yet, or has had its
// output suspended by another program (TCOOFF; raw mode leaves no key to do
// it): its output is resumed, what it has not taken yet is dropped, and the
// restore, which begins with CAN, goes again whole. The restore matters more
// than the rest of a frame: without it the shell finds autowrap off, the
// keypad in application mode, the cursor hidden.
void send_without_waiting(const char* bytes, std::size_t length) {
    if (write_at_once(bytes, length)) return;
    ::tcflow(signal_state.output_fd, TCOON);
    ::tcflush(signal_state.output_fd, TCOFLUSH);
    write_at_once(bytes, length);
}

// A SIGINT or SIGQUIT that the terminal raised (si_code SI_KERNEL: its
// interrupt or quit key) while the program had given it back for a stop: the
// key was typed for the program, where Ctrl+C and Ctrl+\ are ordinary keys,
// and the line discipline took it. It is no request to end. One sent with
// kill(2) carries SI_USER and ends the program as any other. Where the system
// does not mark the terminal's signals so, none can be told apart.
bool typed_while_away(int signal_number, const siginfo_t* info) {
#ifdef SI_KERNEL
    return signal_state.away != 0 && info != nullptr && info->si_code == SI_KERNEL &&
           (signal_number == SIGINT || signal_number == SIGQUIT);
#else
    (void)signal_number;
    (void)info;
    return false;
#endif
}

// Gives the terminal back within a bounded time, then ends the program as the
// signal would: its default action, delivered when the handler returns (the
// signal is blocked until then). A fault raised by an instruction (SIGSEGV,
// SIGFPE...) is pending the same way and ends the program there.
extern "C" void give_back_and_end(int signal_number, siginfo_t* info, void* /*context*/) {
    if (typed_while_away(signal_number, info)) return;
    if (signal_state.taken) {
        signal_state.taken = 0;
        // The modes first: TCSANOW does not wait for the output to drain.
        if (signal_state.modes_fd >= 0) ::tcsetattr(signal_state.modes_fd, TCSANOW, &signal_state.saved);
        if (signal_state.restore_length > 0 && signal_state.output_fd >= 0 &&
            !line_hung_up(signal_state.output_fd))
            send_without_waiting(signal_state.restore.data(), signal_state.restore_length);
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
    ::raise(signal_number);
}

// A continue undoes a stop that has not been carried out yet, as it would
// undo a pending stop signal.
extern "C" void raise_flag(int signal_number) {
    if (signal_number == SIGWINCH) signal_state.resized = 1;
    if (signal_number == SIGTSTP || signal_number == SIGTTIN || signal_number == SIGTTOU)
        signal_state.stop = signal_number;
    if (signal_number == SIGCONT) {
        signal_state.continued = 1;
        signal_state.stop = 0;
    }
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

// The fatal and the flag signals: what every handler runs with blocked.
sigset_t handler_mask() {
    sigset_t mask;
    sigemptyset(&mask);
    for_each_fatal_signal([&](int fatal) { sigaddset(&mask, fatal); });
    for (const int flag : FLAG_SIGNALS) sigaddset(&mask, flag);
    return mask;
}

// Every handler runs with handler_mask() blocked, on the alternate stack: a
// handler is never cut by another.
void set_action(int signal_number, void (*handler)(int), const sigset_t& mask, struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_ONSTACK;
    action.sa_mask = mask;
    ::sigaction(signal_number, &action, previous);
}

// The same for a handler that reads how the signal came.
void set_action(int signal_number, void (*handler)(int, siginfo_t*, void*), const sigset_t& mask,
                struct sigaction* previous) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_ONSTACK | SA_SIGINFO;
    action.sa_mask = mask;
    ::sigaction(signal_number, &action, previous);
}

// The output tty opened once more, as a file description of its own that
// never blocks (O_NONBLOCK on output_fd would be seen by every process
// sharing it); -1 when it cannot be.
int open_without_blocking(int output_fd) {
    std::array<char, 256> path{};
    if (::ttyname_r(output_fd, path.data(), path.size()) != 0) return -1;
    return ::open(path.data(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// A French text in the glyphs of an 8-bit set: each character as the byte of
// its code page 437 glyph there ("?" where the set lacks it); ASCII as is.
std::string in_charset(std::string_view utf8, const Charset& charset) {
    if (charset.utf8()) return std::string(utf8);
    std::string out;
    while (!utf8.empty()) {
        const Utf8Read read = read_utf8(utf8);
        utf8.remove_prefix(read.length);
        const char32_t c = read.status == Utf8Read::Status::whole ? read.character : U'?';
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::optional<std::uint8_t> code = cp437_from_unicode(c)) {
            out += charset.glyph(*code);
        } else {
            out += '?';
        }
    }
    return out;
}

bool signal_pending(int signal_number) {
    sigset_t pending;
    sigemptyset(&pending);
    return ::sigpending(&pending) == 0 && sigismember(&pending, signal_number) == 1;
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

sigset_t only(int signal_number) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    return set;
}

// Stops the program as signal_number would; true once it has been continued,
// false when no stop came about (a SIGCONT came first, or the system does
// not stop an orphaned process group).
//
// The stop is the signal with its default action, raised while it is blocked
// and carried out as it is unblocked. A SIGCONT means the program is to go
// on. One that comes while the stop is pending discards it, as the system does
// with any stop. One that came since the stop was asked for has raised its
// flag by the time the stop is raised, SIGCONT being let through first, and
// the stop is taken back. Only a SIGCONT that the system has not delivered yet
// when the stop is raised is lost, as raising a stop discards a pending
// SIGCONT: that window lies within the one system call. The stops that come
// from outside are carried out without it where there is a signalfd
// (carry_out_pending_stop); this one serves for them elsewhere, and for the
// stop the program asks for itself when started in the background.
bool stop_as(int signal_number) {
    const sigset_t cont = only(SIGCONT);
    const sigset_t stop = only(signal_number);
    ::sigprocmask(SIG_UNBLOCK, &cont, nullptr);
    struct sigaction ours {};
    set_action(signal_number, SIG_DFL, handler_mask(), &ours);
    ::raise(signal_number);  // pending while blocked
    if (signal_state.continued) {
        const timespec no_wait{};
        ::sigtimedwait(&stop, nullptr, &no_wait);  // the stop taken back
    } else {
        ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the program stops here
        ::sigprocmask(SIG_BLOCK, &stop, nullptr);    // and goes on here once continued
    }
    ::sigaction(signal_number, &ours, nullptr);
    ::sigprocmask(SIG_BLOCK, &cont, nullptr);
    const bool continued = signal_state.continued != 0;
    signal_state.continued = 0;
    signal_state.stop = 0;
    return continued;
}

// Stops the program on the stop signal_number that is pending, never taken:
// its default action set and the signal unblocked, in one system call the
// system either stops the program or, the stop having been discarded by a
// SIGCONT sent at any moment since, lets it go on. SIGCONT is let through in
// the same call, so that the one that continues the program is taken here.
void carry_out_pending_stop(int signal_number) {
    sigset_t both = only(signal_number);
    sigaddset(&both, SIGCONT);
    struct sigaction ours {};
    set_action(signal_number, SIG_DFL, handler_mask(), &ours);
    ::sigprocmask(SIG_UNBLOCK, &both, nullptr);  // the program stops here, if it is to
    ::sigprocmask(SIG_BLOCK, &both, nullptr);    // and goes on here once continued
    ::sigaction(signal_number, &ours, nullptr);
    signal_state.continued = 0;
    signal_state.stop = 0;
}

// The stop signal pending, 0 for none.
int pending_stop() {
    for (const int s : STOP_SIGNALS)
        if (signal_state.handled[static_cast<std::size_t>(s)] && signal_pending(s)) return s;
    return 0;
}

// With SIGTTOU blocked the system lets a process outside the terminal's
// foreground job set its modes, so the program looks for itself and stops as
// SIGTTOU would, until a shell brings it to the foreground. False when it
// stays outside (its process group orphaned). No check where SIGTTOU was left
// ignored (the system lets such a process through as well) or where fd is not
// the controlling terminal.
bool in_foreground(int fd) {
    if (fd < 0 || !signal_state.handled[SIGTTOU]) return true;
    for (;;) {
        const pid_t foreground = ::tcgetpgrp(fd);  // 0: no foreground job, which the system lets through
        if (foreground <= 0 || foreground == ::getpgrp()) return true;
        if (!stop_as(SIGTTOU)) return false;
    }
}

}  // namespace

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

bool write_all_without_sigpipe(int fd, std::string_view bytes) {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t old_mask;
    ::sigprocmask(SIG_BLOCK, &pipe, &old_mask);
    const bool already_pending = signal_pending(SIGPIPE);
    const bool written = write_all_to(fd, bytes);
    const int error = errno;
    if (!written && error == EPIPE && !already_pending) {
        const timespec no_wait{};
        ::sigtimedwait(&pipe, nullptr, &no_wait);  // the SIGPIPE of this write, taken back
    }
    ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    errno = error;
    return written;
}

void say_on_standard_error(std::string_view line, const Charset& charset) {
    say(StandardStream::error, in_charset(line, charset));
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
    signal_state.restore_fd = -1;
    if (setup.drive_screen) {
        const std::string restore = restore_sequences(setup.keypad_application);
        signal_state.restore[0] = CANCEL;
        std::memcpy(signal_state.restore.data() + 1, restore.data(), restore.size());
        signal_state.restore_length = restore.size() + 1;
        signal_state.restore_fd = open_without_blocking(setup.output_fd);
    }
    install_handlers();
    signal_state.exists = true;
    take();
}

Terminal::~Terminal() {
    give_back();
    remove_handlers();
    if (signal_state.restore_fd >= 0) ::close(signal_state.restore_fd);
    signal_state.restore_fd = -1;
    signal_state.away = 0;
    signal_state.exists = false;
}

// One sigaction per signal: the old action comes back from the call that
// puts ours in. A signal found ignored gets its SIG_IGN back at once; every
// handled signal stays blocked meanwhile, so none reaches our handler in
// between (one that came then is dropped with SIG_IGN, or delivered once the
// mask goes down).
void Terminal::install_handlers() {
    const sigset_t mask = handler_mask();
    ::sigprocmask(SIG_BLOCK, &mask, &old_mask_);
    wait_mask_ = old_mask_;
    for (const int s : FLAG_SIGNALS) sigdelset(&wait_mask_, s);

    // Not cleared first: the kernel writes the frames it puts there.
    alternate_stack_ = std::make_unique_for_overwrite<char[]>(alternate_stack_size());
    stack_t stack{};
    stack.ss_sp = alternate_stack_.get();
    stack.ss_size = alternate_stack_size();
    ::sigaltstack(&stack, &signal_state.previous_stack);

    // What the caller ignores stays ignored, but for `forced` signals.
    const auto handle = [&mask](int s, auto handler, bool forced) {
        struct sigaction& previous = signal_state.previous[static_cast<std::size_t>(s)];
        set_action(s, handler, mask, &previous);
        if (!forced && previous.sa_handler == SIG_IGN) {
            ::sigaction(s, &previous, nullptr);
            return;
        }
        signal_state.handled[static_cast<std::size_t>(s)] = true;
    };
    handle(SIGPIPE, SIG_IGN, true);  // a closed output is an error value, not a death
    handle(SIGWINCH, raise_flag, true);
    handle(SIGCONT, raise_flag, true);
    for (const int s : STOP_SIGNALS) handle(s, raise_flag, false);
    for_each_fatal_signal([&](int s) { handle(s, give_back_and_end, false); });

    // A stop signal taken by a handler has to be raised again to stop the
    // program, and raising a stop discards a SIGCONT sent but not delivered
    // yet: the program would stay stopped. Where a signalfd can tell that one
    // is pending, the stop signals stay blocked in the wait as well, and the
    // one that came is carried out as it stands (carry_out_pending_stop).
    // Elsewhere the handler takes them, and that window remains.
#ifdef __linux__
    sigset_t stops;
    sigemptyset(&stops);
    for (const int s : STOP_SIGNALS)
        if (signal_state.handled[static_cast<std::size_t>(s)]) sigaddset(&stops, s);
    signal_state.stop_fd = ::signalfd(-1, &stops, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signal_state.stop_fd >= 0)
        for (const int s : STOP_SIGNALS) sigaddset(&wait_mask_, s);
#endif

    // While the program runs, only the flag signals stay blocked.
    sigset_t running = old_mask_;
    for (const int s : FLAG_SIGNALS) sigaddset(&running, s);
    ::sigprocmask(SIG_SETMASK, &running, nullptr);
}

void Terminal::remove_handlers() {
    for (std::size_t s = 0; s < signal_state.handled.size(); ++s) {
        if (!signal_state.handled[s]) continue;
        ::sigaction(static_cast<int>(s), &signal_state.previous[s], nullptr);
        signal_state.handled[s] = false;
    }
    ::sigaltstack(&signal_state.previous_stack, nullptr);
    if (signal_state.stop_fd >= 0) ::close(signal_state.stop_fd);
    signal_state.stop_fd = -1;
    ::sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

int Terminal::stop_fd() const { return signal_state.stop_fd; }

void Terminal::take() {
    if (!in_foreground(modes_fd_)) {
        remove_handlers();
        signal_state.exists = false;
        throw std::system_error(EIO, std::generic_category(), "the terminal belongs to another job");
    }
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
    send_setup();
}

// Keys typed while the program was stopped were taken in under the modes in
// force then (those given back, or whatever another program set meanwhile):
// they are counted as at start, under those modes.
void Terminal::take_again() {
    if (gone_ || !in_foreground(modes_fd_)) return;
    signal_state.taken = 1;
    taken_ = true;
    termios found{};
    const bool known = modes_fd_ >= 0 && ::tcgetattr(modes_fd_, &found) == 0;
    if (modes_fd_ >= 0) ::tcsetattr(modes_fd_, TCSANOW, &raw_);
    // The terminal's signal keys are off again: any signal they raised before
    // has been handled as this call returned.
    signal_state.away = 0;
    typed_before_start_ = setup_.raw_input && known ? queued_at_start(modes_fd_, found) : TypedBeforeStart{};
    send_setup();
}

void Terminal::send_setup() {
    if (!setup_.drive_screen) return;
    write_all(setup_sequences(setup_.keypad_application));
    ++setups_sent_;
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

// While the keys' terminal is given back, the interrupt and quit keys typed
// on it are no request to end (typed_while_away); where the keys come from
// elsewhere, those keys on the terminal interrupt as they do while it runs.
void Terminal::stop_until_continued(std::string_view last) {
    if (setup_.raw_input) signal_state.away = 1;
    give_back(last);
    const int pending = signal_state.stop_fd >= 0 ? pending_stop() : 0;
    if (pending != 0) {
        carry_out_pending_stop(pending);
    } else if (signal_state.stop_fd < 0) {
        stop_as(stop_signal_ != 0 ? stop_signal_ : SIGTSTP);
    }
    stop_signal_ = 0;
    take_again();
}

unsigned Terminal::take_events() {
    unsigned events = 0;
    if (signal_state.resized) events |= EVENT_RESIZED;
    if (signal_state.stop) {
        events |= EVENT_STOP;
        stop_signal_ = signal_state.stop;
    }
    // A pending stop is told once, until it is carried out.
    if (signal_state.stop_fd >= 0 && stop_signal_ == 0) {
        stop_signal_ = pending_stop();
        if (stop_signal_ != 0) events |= EVENT_STOP;
    }
    if (signal_state.continued) events |= EVENT_CONTINUED;
    signal_state.resized = 0;
    signal_state.stop = 0;
    signal_state.continued = 0;
    return events;
}

bool Terminal::write_all(std::string_view bytes) {
    if (gone_) return false;
    if (!write_all_to(setup_.output_fd, bytes)) {
        gone_ = true;
        write_error_ = errno;
    }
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
