// SPDX-License-Identifier: MIT
// Keys through the session: on a pipe (input that is not a terminal, no
// terminal taken) and on a pseudo-terminal: queued keys, sequences
// split over reads, the lone Esc, the end of the input, keys typed before the
// terminal was taken, and the KeyReader's wait when a signal interrupts it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/pacer.hpp"
#include "keys/key_tables.hpp"
#include "support/case_name.hpp"
#include "support/key_stroke_print.hpp"
#include "support/write_all.hpp"
#include "tty/key_reader.hpp"
#include "tty/terminal_session.hpp"

namespace velorim::testing {
namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    int get() const { return fd_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

bool readable(int fd) {
    pollfd watch{fd, POLLIN, 0};
    return ::poll(&watch, 1, 0) == 1 && (watch.revents & POLLIN) != 0;
}

struct Pipe {
    Pipe() {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe");
        read_end = std::make_unique<Fd>(fds[0]);
        write_end = std::make_unique<Fd>(fds[1]);
    }
    std::unique_ptr<Fd> read_end;
    std::unique_ptr<Fd> write_end;
};

// Where the plain session's screens go: nowhere.
struct Nowhere {
    Nowhere() : fd(::open("/dev/null", O_WRONLY)) {}
    Fd fd;
};

// A pseudo-terminal whose slave side is raw, or has the input modes given.
struct Pty {
    explicit Pty(tcflag_t input_modes = 0) {
        int master_fd = -1;
        int slave_fd = -1;
        if (::openpty(&master_fd, &slave_fd, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        master = std::make_unique<Fd>(master_fd);
        slave = std::make_unique<Fd>(slave_fd);
        termios mode{};
        ::tcgetattr(slave_fd, &mode);
        ::cfmakeraw(&mode);
        mode.c_iflag |= input_modes;
        ::tcsetattr(slave_fd, TCSANOW, &mode);
    }
    std::unique_ptr<Fd> master;
    std::unique_ptr<Fd> slave;
};

// Keys from the pseudo-terminal; nothing drawn on it.
SessionSetup keys_only(const Pty& pty) {
    return SessionSetup{pty.slave->get(), pty.slave->get(), -1, true, OutputChoice::pages};
}

TEST(PlainInputKeys, ReadsEveryKeyAndEndsAtTheEndOfInput) {
    Pipe pipe;
    write_all(pipe.write_end->get(), "ab\r\n\x1b[D\x1bOP\xc3\xa9\x1b");
    pipe.write_end->close();
    const Nowhere out;
    TerminalSession session(SessionSetup{pipe.read_end->get(), out.fd.get(), -1, false, OutputChoice::pages});
    Pacer keys(session);
    EXPECT_EQ(keys.next_key(), (KeyStroke{'a', 0x1E}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{'b', 0x30}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0x0D, 0x1C}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x4B}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x3B}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0x82, 0}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0x1B, 0x01}));  // settled by the end, not by a wait
    EXPECT_EQ(keys.next_key(), std::nullopt);
    EXPECT_EQ(keys.next_key(), std::nullopt);
    EXPECT_FALSE(session.output_lost());
}

TEST(PlainInputKeys, KeepsKeysTypedAheadOverManyReads) {
    Pipe pipe;
    const std::string typed(1000, '7');
    write_all(pipe.write_end->get(), typed + "\x1b[1;5D");
    pipe.write_end->close();
    const Nowhere out;
    TerminalSession session(SessionSetup{pipe.read_end->get(), out.fd.get(), -1, false, OutputChoice::pages});
    Pacer keys(session);
    for (std::size_t i = 0; i < typed.size(); ++i) ASSERT_EQ(keys.next_key(), (KeyStroke{'7', 0x08})) << i;
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x73}));
    EXPECT_EQ(keys.next_key(), std::nullopt);
}

// Without a terminal an ESC waits for the next byte however long it takes:
// here the rest of the sequence comes well after the Esc wait.
TEST(PlainInputKeys, NeverSettlesAnEscByTime) {
    Pipe pipe;
    const Nowhere out;
    TerminalSession session(SessionSetup{pipe.read_end->get(), out.fd.get(), -1, false, OutputChoice::pages});
    Pacer keys(session);
    write_all(pipe.write_end->get(), "\x1b");
    std::thread slow_writer([&] {
        while (readable(pipe.read_end->get())) std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(ESC_WAIT * 3);
        write_all(pipe.write_end->get(), "[A");
    });
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x48}));
    slow_writer.join();
}

// SIGPIPE ignored for as long as the test writes into a pipe without reader.
class NoSigpipe {
public:
    NoSigpipe() : previous_(::signal(SIGPIPE, SIG_IGN)) {}
    ~NoSigpipe() { ::signal(SIGPIPE, previous_); }
    NoSigpipe(const NoSigpipe&) = delete;
    NoSigpipe& operator=(const NoSigpipe&) = delete;

private:
    void (*previous_)(int);
};

TEST(PlainInputKeys, EndAtTheFirstFailedWrite) {
    const NoSigpipe no_sigpipe;
    Pipe input;
    Pipe output;
    output.read_end->close();
    write_all(input.write_end->get(), "ab");
    TerminalSession session(
        SessionSetup{input.read_end->get(), output.write_end->get(), -1, false, OutputChoice::pages});
    Pacer pacer(session);
    EXPECT_EQ(pacer.next_key(), (KeyStroke{'a', 0x1E}));
    TextScreen screen;
    screen.print_text("banner");
    pacer.update(screen);
    screen.clear_screen();
    pacer.update(screen);
    EXPECT_TRUE(session.output_lost());
    EXPECT_EQ(pacer.next_key(), std::nullopt) << "'b' queued, but nowhere to show it";
}

TEST(TerminalSessionKeys, ReadsKeysAndSequences) {
    const Pty pty;
    write_all(pty.master->get(), "1\x1b[A\x1b[[A\x7f\x03");
    TerminalSession session(keys_only(pty));
    Pacer keys(session);
    EXPECT_EQ(keys.next_key(), (KeyStroke{'1', 0x02}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x48}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x3B}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0x08, 0x0E}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0x03, 0x2E}));
}

TEST(TerminalSessionKeys, ALoneEscIsEscAfterTheWait) {
    const Pty pty;
    TerminalSession session(keys_only(pty));
    Pacer keys(session);
    write_all(pty.master->get(), "\x1b");
    EXPECT_EQ(keys.next_key(), (KeyStroke{0x1B, 0x01}));
    write_all(pty.master->get(), "q");
    EXPECT_EQ(keys.next_key(), (KeyStroke{'q', 0x10}));
    write_all(pty.master->get(), "\x1bq");  // together: Alt+Q
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x10}));
}

// A slow link: the rest of the sequence comes in a second write, a few
// milliseconds after the first part has been read, well within the Esc wait.
TEST(TerminalSessionKeys, ASequenceSplitByAShortPauseIsOneKey) {
    const Pty pty;
    TerminalSession session(keys_only(pty));
    Pacer keys(session);
    write_all(pty.master->get(), "\x1b[1;");
    std::thread slow_link([&] {
        while (readable(pty.slave->get())) std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(ESC_WAIT / 20);
        write_all(pty.master->get(), "5D");
    });
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x73}));
    slow_link.join();
}

TEST(TerminalSessionKeys, EndAtTheHangUpAndStayEnded) {
    Pty pty;
    TerminalSession session(keys_only(pty));
    Pacer keys(session);
    write_all(pty.master->get(), "x");
    EXPECT_EQ(keys.next_key(), (KeyStroke{'x', 0x2D}));
    pty.master->close();
    EXPECT_EQ(keys.next_key(), std::nullopt);
    EXPECT_EQ(keys.next_key(), std::nullopt);
    EXPECT_FALSE(session.output_lost()) << "the input ended, not the output";
}

// ---------------------------------------------------------------------------
// Keys typed before the terminal is taken were read under the modes found:
// Enter turned into LF by ICRNL is Enter again; what is typed after the
// start keeps its meaning under the raw modes (CR is Enter, LF is Ctrl+Enter).

constexpr KeyStroke LINE_FEED{0x0A, 0x1C};

struct TypedBefore {
    const char* name;
    tcflag_t found_modes;
    const char* before;  // typed under the found modes
    const char* after;   // typed once the session has the terminal
    std::vector<KeyStroke> keys;
};

void PrintTo(const TypedBefore& value, std::ostream* out) { *out << value.name; }

const TypedBefore TYPED_BEFORE[] = {
    {"icrnl", ICRNL, "1\r", "\r\n", {{'1', 0x02}, keys::ENTER_KEY, keys::ENTER_KEY, LINE_FEED}},
    {"icrnl_inlcr", ICRNL | INLCR, "\r\n", "\n", {keys::ENTER_KEY, LINE_FEED, LINE_FEED}},
    // The Enter typed was dropped: what is left is a line feed.
    {"igncr", IGNCR | ICRNL, "\r\n", "\r", {LINE_FEED, keys::ENTER_KEY}},
    {"inlcr_igncr", INLCR | IGNCR, "\n\r", "\n", {LINE_FEED, LINE_FEED}},
    {"none", 0, "\r\n", "\r", {keys::ENTER_KEY, LINE_FEED, keys::ENTER_KEY}},
    // A CR may have been typed as CR or as LF: it is taken for Enter.
    {"inlcr", INLCR, "\n", "\n", {keys::ENTER_KEY, LINE_FEED}},
};

class TypedBeforeTheStart : public ::testing::TestWithParam<TypedBefore> {};

TEST_P(TypedBeforeTheStart, ReadAsTheyWereTyped) {
    const TypedBefore& c = GetParam();
    const Pty pty(c.found_modes);
    write_all(pty.master->get(), c.before);
    // The line discipline has taken in every byte it keeps.
    const std::size_t kept = std::string_view(c.before).size() - ((c.found_modes & IGNCR) != 0 ? 1 : 0);
    for (int queued = 0; queued < static_cast<int>(kept);) {
        ASSERT_EQ(::ioctl(pty.slave->get(), FIONREAD, &queued), 0);
        if (queued < static_cast<int>(kept)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    TerminalSession session(keys_only(pty));
    Pacer keys(session);
    write_all(pty.master->get(), c.after);
    for (const KeyStroke& expected : c.keys) EXPECT_EQ(keys.next_key(), expected);
}

INSTANTIATE_TEST_SUITE_P(Terminal, TypedBeforeTheStart, ::testing::ValuesIn(TYPED_BEFORE),
                         testing::CaseName{});

// ---------------------------------------------------------------------------
// The KeyReader's wait under a signal mask: SIGUSR1 blocked in this thread
// except during the reader's waits, with a handler that does nothing, so that
// a raised signal interrupts the next wait.

// Whether a signal handler's return leaves this thread with another thread's
// thread-local storage, as qemu-user's i386 emulation does: its threads share
// one descriptor table, so the TLS entry that a second thread sets replaces
// this thread's, and the return from a handler reloads %gs from it (this
// thread then takes itself for the other one; pthread_join answers EDEADLK).
// Found out in a child process, which ends before its broken thread can do
// harm.
thread_local int tls_marker = 0;

[[gnu::noinline]] int read_tls_marker() {
    __asm__ volatile("" ::: "memory");  // read again after every call, never cached
    return tls_marker;
}

bool signal_return_takes_another_threads_storage() {
    const pid_t child = ::fork();
    if (child == 0) {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        ::sigaction(SIGUSR2, &action, nullptr);
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, SIGUSR2);
        ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
        tls_marker = 1;
        std::atomic<bool> started{false};
        std::thread other([&] {
            started = true;
            ::pause();
        });
        while (!started) std::this_thread::yield();
        ::raise(SIGUSR2);
        ::_exit(read_tls_marker() == 1 ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

class InterruptedWait : public ::testing::Test {
protected:
    void SetUp() override {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        ASSERT_EQ(::sigaction(SIGUSR1, &action, &old_action_), 0);
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGUSR1);
        ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &block, &old_mask_), 0);
        wait_mask_ = old_mask_;
        sigdelset(&wait_mask_, SIGUSR1);
    }
    void TearDown() override {
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGUSR1);
        const timespec no_time{};
        while (::sigtimedwait(&block, nullptr, &no_time) == SIGUSR1) {
        }
        ::pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
        ::sigaction(SIGUSR1, &old_action_, nullptr);
    }
    static void raise_signal() { ::pthread_kill(::pthread_self(), SIGUSR1); }
    const sigset_t* mask() const { return &wait_mask_; }

private:
    sigset_t old_mask_{};
    sigset_t wait_mask_{};
    struct sigaction old_action_ {};
};

TEST_F(InterruptedWait, SaysSoAndTheNextWaitReads) {
    const Pty pty;
    KeyReader reader(pty.slave->get(), KeyDecoderOptions{});
    raise_signal();
    EXPECT_FALSE(reader.wait_and_read(mask()));
    EXPECT_EQ(reader.take(), std::nullopt);
    write_all(pty.master->get(), "5");
    EXPECT_TRUE(reader.wait_and_read(mask()));
    EXPECT_EQ(reader.take(), (KeyStroke{'5', 0x06}));
}

// The first part is read and waits for the rest; the signal comes during the
// Esc wait, which neither settles the key nor starts again: the rest, come
// meanwhile, joins the first part.
TEST_F(InterruptedWait, ASequenceSplitOverTwoReadsIsOneKey) {
    const Pty pty;
    KeyReader reader(pty.slave->get(), KeyDecoderOptions{});
    write_all(pty.master->get(), "\x1b[1;");
    ASSERT_TRUE(reader.wait_and_read(mask()));
    EXPECT_FALSE(readable(pty.slave->get())) << "the first part is read";
    EXPECT_EQ(reader.take(), std::nullopt);
    raise_signal();
    EXPECT_FALSE(reader.wait_and_read(mask()));
    EXPECT_EQ(reader.take(), std::nullopt) << "not settled by the signal";
    write_all(pty.master->get(), "5D");
    EXPECT_TRUE(reader.wait_and_read(mask()));
    EXPECT_EQ(reader.take(), (KeyStroke{0, 0x73}));
    write_all(pty.master->get(), "z");
    EXPECT_TRUE(reader.wait_and_read(mask()));
    EXPECT_EQ(reader.take(), (KeyStroke{'z', 0x2C}));
}

// Signals every few milliseconds do not hold an Esc off: each interrupted
// wait goes on for the time that was left, not for a new ESC_WAIT.
TEST_F(InterruptedWait, SignalsDoNotProlongTheEscWait) {
    if (signal_return_takes_another_threads_storage())
        GTEST_SKIP() << "a signal handler's return gives this thread another thread's TLS "
                        "(qemu-user's i386 threads share one descriptor table): with a second "
                        "thread signalling this one, the test would see the emulator's fault";
    const Pty pty;
    KeyReader reader(pty.slave->get(), KeyDecoderOptions{});
    write_all(pty.master->get(), "\x1b");
    const pthread_t reading = ::pthread_self();
    std::atomic<bool> settled{false};
    std::atomic<bool> signalling{true};
    std::thread interrupter([&] {
        for (int i = 0; i < 2000 && !settled; ++i) {  // ten seconds at most
            ::pthread_kill(reading, SIGUSR1);
            std::this_thread::sleep_for(ESC_WAIT / 8);
        }
        signalling = false;
    });
    std::optional<KeyStroke> key;
    while (!(key = reader.take())) (void)reader.wait_and_read(mask());
    const bool while_signalled = signalling;
    settled = true;
    interrupter.join();
    EXPECT_EQ(key, keys::ESC_KEY);
    EXPECT_TRUE(while_signalled) << "settled only once the signals had stopped";
}

}  // namespace
}  // namespace velorim::testing
