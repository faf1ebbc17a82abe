// SPDX-License-Identifier: MIT
// FdKeySource on a pipe (input that is not a terminal) and on a
// pseudo-terminal: queued keys, sequences split over reads, the lone Esc, the
// end of the input and signals during the wait.
#include "tty/terminal_keys.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace velorim {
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

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        ASSERT_GT(count, 0);
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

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

// A pseudo-terminal whose slave side is raw, as the program sets it.
struct Pty {
    Pty() {
        int master_fd = -1;
        int slave_fd = -1;
        if (::openpty(&master_fd, &slave_fd, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        master = std::make_unique<Fd>(master_fd);
        slave = std::make_unique<Fd>(slave_fd);
        termios mode{};
        ::tcgetattr(slave_fd, &mode);
        ::cfmakeraw(&mode);
        ::tcsetattr(slave_fd, TCSANOW, &mode);
    }
    std::unique_ptr<Fd> master;
    std::unique_ptr<Fd> slave;
};

constexpr KeyDecoderOptions TERMINAL{};
constexpr KeyDecoderOptions PLAIN{.plain_input = true};

TEST(FdKeySourceOnAPipe, ReadsEveryKeyAndEndsAtTheEndOfInput) {
    Pipe pipe;
    write_all(pipe.write_end->get(), "ab\r\n\x1b[D\x1bOP\xc3\xa9\x1b");
    pipe.write_end->close();
    FdKeySource keys(pipe.read_end->get(), PLAIN);
    EXPECT_EQ(keys.next_key(), (KeyStroke{'a', 0x1E}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{'b', 0x30}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0x0D, 0x1C}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x4B}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x3B}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0x82, 0}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0x1B, 0x01}));  // settled by the end, not by a wait
    EXPECT_EQ(keys.next_key(), std::nullopt);
    EXPECT_EQ(keys.next_key(), std::nullopt);
}

TEST(FdKeySourceOnAPipe, KeepsKeysTypedAheadOverManyReads) {
    Pipe pipe;
    const std::string typed(1000, '7');
    write_all(pipe.write_end->get(), typed + "\x1b[1;5D");
    pipe.write_end->close();
    FdKeySource keys(pipe.read_end->get(), PLAIN);
    for (std::size_t i = 0; i < typed.size(); ++i) ASSERT_EQ(keys.next_key(), (KeyStroke{'7', 0x08})) << i;
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x73}));
    EXPECT_EQ(keys.next_key(), std::nullopt);
}

TEST(FdKeySourceOnATerminal, ReadsKeysAndSequences) {
    Pty pty;
    write_all(pty.master->get(), "1\x1b[A\x1b[[A\x7f\x03");
    FdKeySource keys(pty.slave->get(), TERMINAL);
    EXPECT_EQ(keys.next_key(), (KeyStroke{'1', 0x02}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x48}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x3B}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0x08, 0x0E}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{0x03, 0x2E}));
}

TEST(FdKeySourceOnATerminal, ALoneEscIsEscAfterTheWait) {
    Pty pty;
    FdKeySource keys(pty.slave->get(), TERMINAL);
    write_all(pty.master->get(), "\x1b");
    EXPECT_EQ(keys.next_key(), (KeyStroke{0x1B, 0x01}));
    write_all(pty.master->get(), "q");
    EXPECT_EQ(keys.next_key(), (KeyStroke{'q', 0x10}));
    write_all(pty.master->get(), "\x1bq");  // together: Alt+Q
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x10}));
}

// A slow link: the rest of the sequence comes in a second write, a few
// milliseconds after the first part has been read, well within the Esc wait.
TEST(FdKeySourceOnATerminal, ASequenceSplitByAShortPauseIsOneKey) {
    Pty pty;
    FdKeySource keys(pty.slave->get(), TERMINAL);
    write_all(pty.master->get(), "\x1b[1;");
    std::thread slow_link([&] {
        while (readable(pty.slave->get())) std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(ESC_WAIT / 20);
        write_all(pty.master->get(), "5D");
    });
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x73}));
    slow_link.join();
}

TEST(FdKeySourceOnATerminal, EndsAtTheHangUpAndStaysEnded) {
    Pty pty;
    FdKeySource keys(pty.slave->get(), TERMINAL);
    write_all(pty.master->get(), "x");
    EXPECT_EQ(keys.next_key(), (KeyStroke{'x', 0x2D}));
    pty.master->close();
    EXPECT_EQ(keys.next_key(), std::nullopt);
    EXPECT_EQ(keys.next_key(), std::nullopt);
}

// The screen is drawn before each wait: once per wait, never while keys that
// came in one read are still queued, and also before an Esc wait.
TEST(FdKeySourceOnATerminal, CallsBeforeWaitOnlyWhenItMustWait) {
    Pty pty;
    int waits = 0;
    KeyWaitHooks hooks;
    hooks.before_wait = [&] { ++waits; };
    FdKeySource keys(pty.slave->get(), TERMINAL, hooks);
    write_all(pty.master->get(), "abc");
    EXPECT_EQ(keys.next_key(), (KeyStroke{'a', 0x1E}));
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(keys.next_key(), (KeyStroke{'b', 0x30}));
    EXPECT_EQ(keys.next_key(), (KeyStroke{'c', 0x2E}));
    EXPECT_EQ(waits, 1);
    write_all(pty.master->get(), "\x1b");
    EXPECT_EQ(keys.next_key(), (KeyStroke{0x1B, 0x01}));  // read, then the Esc wait
    EXPECT_EQ(waits, 3);
}

// SIGUSR1 blocked in this thread except during the source's waits, with a
// handler that does nothing, so that a raised signal interrupts the next wait.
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

    KeyWaitHooks hooks(std::function<void()> on_interrupt) {
        return KeyWaitHooks{&wait_mask_, std::move(on_interrupt), {}};
    }

private:
    sigset_t old_mask_{};
    sigset_t wait_mask_{};
    struct sigaction old_action_ {};
};

TEST_F(InterruptedWait, TheHookIsCalledAndTheWaitGoesOn) {
    Pty pty;
    int calls = 0;
    FdKeySource keys(pty.slave->get(), TERMINAL, hooks([&] {
                         ++calls;
                         write_all(pty.master->get(), "5");
                     }));
    raise_signal();
    EXPECT_EQ(keys.next_key(), (KeyStroke{'5', 0x06}));
    EXPECT_EQ(calls, 1);
}

// The first part is read and waits for the rest; the signal comes during the
// Esc wait, and its hook writes the rest, which joins the first part.
TEST_F(InterruptedWait, ASequenceSplitOverTwoReadsIsOneKey) {
    Pty pty;
    int calls = 0;
    bool first_part_was_read = false;
    FdKeySource keys(pty.slave->get(), TERMINAL, hooks([&] {
                         ++calls;
                         first_part_was_read = !readable(pty.slave->get());
                         write_all(pty.master->get(), "5D");
                     }));
    write_all(pty.master->get(), "\x1b[1;");
    raise_signal();
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x73}));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(first_part_was_read);
    write_all(pty.master->get(), "z");
    EXPECT_EQ(keys.next_key(), (KeyStroke{'z', 0x2C}));
}

// Without a terminal an ESC waits for the next byte however long it takes.
TEST_F(InterruptedWait, PlainInputNeverSettlesAnEscByTime) {
    Pipe pipe;
    bool esc_was_read = false;
    FdKeySource keys(pipe.read_end->get(), PLAIN, hooks([&] {
                         esc_was_read = !readable(pipe.read_end->get());
                         write_all(pipe.write_end->get(), "[A");
                     }));
    write_all(pipe.write_end->get(), "\x1b");
    raise_signal();
    EXPECT_EQ(keys.next_key(), (KeyStroke{0, 0x48}));
    EXPECT_TRUE(esc_was_read);
}

TEST_F(InterruptedWait, AnExceptionFromTheHookReachesTheCaller) {
    Pipe pipe;
    FdKeySource keys(pipe.read_end->get(), PLAIN,
                     hooks([] { throw std::runtime_error("terminal stopped"); }));
    raise_signal();
    EXPECT_THROW(keys.next_key(), std::runtime_error);
    write_all(pipe.write_end->get(), "k");
    EXPECT_EQ(keys.next_key(), (KeyStroke{'k', 0x25}));
}

}  // namespace
}  // namespace velorim
