// SPDX-License-Identifier: MIT
// The Terminal on a pseudo-terminal of the test's own: the modes it sets and
// gives back, the setup sequences and their undoing, the erase character and
// the size it reads, the signals it lets through, and a line that hangs up.
#include "tty/terminal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/case_name.hpp"
#include "tty/key_reader.hpp"

namespace velorim::testing {
namespace {

constexpr TerminalSetup keys_and_screen(int fd) { return TerminalSetup{fd, fd, true, true}; }

class TerminalOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        found_ = modes();
    }
    void TearDown() override {
        if (master_ >= 0) ::close(master_);
        ::close(slave_);
    }

    termios modes() const {
        termios current{};
        ::tcgetattr(slave_, &current);
        return current;
    }
    void expect_modes_found() const {
        const termios now = modes();
        EXPECT_EQ(now.c_iflag, found_.c_iflag);
        EXPECT_EQ(now.c_oflag, found_.c_oflag);
        EXPECT_EQ(now.c_cflag, found_.c_cflag);
        EXPECT_EQ(now.c_lflag, found_.c_lflag);
        EXPECT_EQ(std::memcmp(now.c_cc, found_.c_cc, sizeof now.c_cc), 0);
    }
    // What the program has written so far, as the terminal receives it.
    std::string written() {
        std::string bytes;
        char buffer[256];
        pollfd entry{master_, POLLIN, 0};
        while (::poll(&entry, 1, 200) > 0) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }

    int master_ = -1;
    int slave_ = -1;
    termios found_{};
};

TEST_F(TerminalOnPty, TakesRawModesAndGivesBackTheModesFound) {
    {
        const Terminal terminal(keys_and_screen(slave_));
        const termios raw = modes();
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u) << "no echo, lines, signal keys";
        EXPECT_EQ(raw.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR), 0u) << "no flow control, no CR/LF";
        EXPECT_EQ(raw.c_oflag & OPOST, 0u);
        EXPECT_EQ(raw.c_cc[VMIN], 1);
        EXPECT_EQ(raw.c_cc[VTIME], 0);
    }
    expect_modes_found();
}

// The modes the Terminal switches and switches back (CSI ? n h / l, and the
// keypad's ESC = / ESC >) in the order they appear; DECOM (?6), which it only
// puts right, is left out.
std::vector<std::string> switched_modes(const std::string& bytes) {
    std::vector<std::string> modes;
    const std::regex mode("\x1b\\[\\?([0-9]+)([hl])|\x1b([=>])");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), mode); it != std::sregex_iterator();
         ++it) {
        const std::string found = (*it)[3].matched ? (*it)[3].str() : (*it)[1].str() + (*it)[2].str();
        if (found != "6l") modes.push_back(found);
    }
    return modes;
}

std::string undone(const std::string& mode) {
    if (mode == "=") return ">";
    if (mode == ">") return "=";
    return mode.substr(0, mode.size() - 1) + (mode.back() == 'l' ? "h" : "l");
}

struct SetupCase {
    const char* name;
    bool keypad_application;
    std::vector<std::string> switched;
};

class TerminalSetupSequences : public TerminalOnPty, public ::testing::WithParamInterface<SetupCase> {
protected:
    // What the Terminal writes when it takes the tty, and when it gives it back.
    std::pair<std::string, std::string> setup_and_restore() {
        std::string setup;
        {
            TerminalSetup both = keys_and_screen(slave_);
            both.keypad_application = GetParam().keypad_application;
            const Terminal terminal(both);
            setup = written();
        }
        return {setup, written()};
    }
};

TEST_P(TerminalSetupSequences, UndoesWhatItSwitchesInReverseOrder) {
    const auto [setup, restore] = setup_and_restore();
    const std::vector<std::string> set = switched_modes(setup);
    EXPECT_EQ(set, GetParam().switched);
    std::vector<std::string> back;
    for (auto mode = set.rbegin(); mode != set.rend(); ++mode) back.push_back(undone(*mode));
    EXPECT_EQ(switched_modes(restore), back);
}

// What an earlier program may have left set is put right at the start, before
// anything is drawn; at the end the terminal is left as its user expects it:
// insert mode off, no attributes, G0 (ASCII) in use. Origin mode is not sent
// at the end: it would home the cursor.
TEST_P(TerminalSetupSequences, PutsModesRightAtStartAndLeavesThemRightAtTheEnd) {
    const auto [setup, restore] = setup_and_restore();
    struct Named {
        std::string_view bytes;
        const char* name;
    };
    const Named SI{"\x0f", "SI"}, G0_ASCII{"\x1b(B", "SCS G0 ASCII"}, IRM_OFF{"\x1b[4l", "IRM reset"},
        DECOM_OFF{"\x1b[?6l", "DECOM reset"}, SGR_0{"\x1b[m", "SGR 0"};
    for (const Named& sequence : {SI, G0_ASCII, IRM_OFF, DECOM_OFF, SGR_0})
        EXPECT_NE(setup.find(sequence.bytes), std::string::npos) << "at start: " << sequence.name;
    for (const Named& sequence : {SI, G0_ASCII, IRM_OFF, SGR_0})
        EXPECT_NE(restore.find(sequence.bytes), std::string::npos) << "at the end: " << sequence.name;
    EXPECT_EQ(restore.find("\x1b[?6"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Keypad, TerminalSetupSequences,
                         ::testing::Values(SetupCase{"application", true, {"=", "7l", "25l"}},
                                           SetupCase{"left_alone", false, {"7l", "25l"}}),
                         testing::CaseName{});

TEST(KeypadApplicationMode, IsForEveryTerminalButTheLinuxConsole) {
    EXPECT_TRUE(wants_keypad_application("xterm-256color"));
    EXPECT_TRUE(wants_keypad_application("tmux-256color"));
    EXPECT_TRUE(wants_keypad_application("screen"));
    EXPECT_TRUE(wants_keypad_application(""));
    EXPECT_FALSE(wants_keypad_application("linux"));
    EXPECT_FALSE(wants_keypad_application("linux-16color"));
}

TEST_F(TerminalOnPty, GivesBackOnceAndWritesWhatComesLastFirst) {
    {
        Terminal terminal(keys_and_screen(slave_));
        (void)written();
        terminal.give_back("\x1b[5;7H");
        EXPECT_EQ(written().rfind("\x1b[5;7H", 0), 0u);
        expect_modes_found();
    }
    EXPECT_EQ(written(), "") << "the destructor finds it given back already";
}

TEST_F(TerminalOnPty, KeysOnlyLeaveTheScreenAndOutputModesAlone) {
    {
        const Terminal terminal(TerminalSetup{slave_, slave_, true, false});
        EXPECT_EQ(modes().c_oflag, found_.c_oflag);
        EXPECT_EQ(modes().c_lflag & (ECHO | ICANON), 0u);
    }
    EXPECT_EQ(written(), "");
    expect_modes_found();
}

struct EraseCase {
    cc_t verase;
    std::uint8_t erase;
};

class EraseCharacter : public TerminalOnPty, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(EraseCharacter, ComesFromTheModesFound) {
    termios with_erase = found_;
    with_erase.c_cc[VERASE] = GetParam().verase;
    ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &with_erase), 0);
    const Terminal terminal(keys_and_screen(slave_));
    EXPECT_EQ(terminal.erase_char(), GetParam().erase);
}

INSTANTIATE_TEST_SUITE_P(Terminal, EraseCharacter,
                         ::testing::Values(EraseCase{127, 127}, EraseCase{8, 8},
                                           EraseCase{_POSIX_VDISABLE, 127}));

struct SizeCase {
    unsigned short rows;
    unsigned short columns;
    int expected_rows;
    int expected_columns;
};

// Named by their values, not their bytes, which differ between CPUs.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.rows << " x " << c.columns; }

class SizeFromTheTerminal : public TerminalOnPty, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeFromTheTerminal, IsReadFromTheTerminal) {
    winsize size{};
    size.ws_row = GetParam().rows;
    size.ws_col = GetParam().columns;
    ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &size), 0);
    const Terminal terminal(keys_and_screen(slave_));
    EXPECT_EQ(terminal.size().rows, GetParam().expected_rows);
    EXPECT_EQ(terminal.size().columns, GetParam().expected_columns);
}

INSTANTIATE_TEST_SUITE_P(Terminal, SizeFromTheTerminal,
                         ::testing::Values(SizeCase{30, 100, 30, 100}, SizeCase{5, 40, 5, 40},
                                           SizeCase{0, 0, 25, 80}));

struct FlaggedSignal {
    int signal_number;
    unsigned event;
};

void PrintTo(const FlaggedSignal& c, std::ostream* out) { *out << "signal " << c.signal_number; }

class FlaggedSignals : public TerminalOnPty, public ::testing::WithParamInterface<FlaggedSignal> {};

TEST_P(FlaggedSignals, ComeThroughOnlyWhileWaitingForKeys) {
    Terminal terminal(keys_and_screen(slave_));
    ::raise(GetParam().signal_number);
    EXPECT_EQ(terminal.take_events(), 0u) << "held back outside the wait";
    EXPECT_EQ(wait_readable(slave_, WaitClock::now(), terminal.wait_mask()), Readiness::interrupted);
    EXPECT_EQ(terminal.take_events(), GetParam().event);
    EXPECT_EQ(terminal.take_events(), 0u);
}

#ifdef __linux__
INSTANTIATE_TEST_SUITE_P(Terminal, FlaggedSignals,
                         ::testing::Values(FlaggedSignal{SIGWINCH, EVENT_RESIZED},
                                           FlaggedSignal{SIGCONT, EVENT_CONTINUED}));

bool pending(int signal_number) {
    sigset_t set;
    sigemptyset(&set);
    return ::sigpending(&set) == 0 && sigismember(&set, signal_number) == 1;
}

class PendingStops : public TerminalOnPty, public ::testing::WithParamInterface<int> {};

// A stop signal is never taken: it stays blocked in the wait as well, and the
// wait that watches the stop descriptor beside the keys ends on it; the stop
// is told once, and still pending.
TEST_P(PendingStops, StayPendingAndEndTheWaitThatWatchesThem) {
    const int stop = GetParam();
    {
        Terminal terminal(keys_and_screen(slave_));
        ASSERT_GE(terminal.stop_fd(), 0);
        ::raise(stop);
        EXPECT_EQ(terminal.take_events(), EVENT_STOP);
        EXPECT_EQ(terminal.take_events(), 0u) << "told once";
        EXPECT_EQ(wait_readable(slave_, WaitClock::now(), terminal.wait_mask()), Readiness::timed_out)
            << "blocked in the wait";
        EXPECT_EQ(wait_readable(slave_, WaitClock::now(), terminal.wait_mask(), terminal.stop_fd()),
                  Readiness::interrupted);
        EXPECT_TRUE(pending(stop)) << "not taken by the wait";
        const sigset_t set = [stop] {
            sigset_t s;
            sigemptyset(&s);
            sigaddset(&s, stop);
            return s;
        }();
        const timespec no_wait{};
        EXPECT_EQ(::sigtimedwait(&set, nullptr, &no_wait), stop);  // taken here, so that the test goes on
        EXPECT_EQ(wait_readable(slave_, WaitClock::now(), terminal.wait_mask(), terminal.stop_fd()),
                  Readiness::timed_out);
    }
    EXPECT_FALSE(pending(stop));
}

INSTANTIATE_TEST_SUITE_P(Terminal, PendingStops, ::testing::Values(SIGTSTP, SIGTTIN, SIGTTOU));
#else
INSTANTIATE_TEST_SUITE_P(Terminal, FlaggedSignals,
                         ::testing::Values(FlaggedSignal{SIGWINCH, EVENT_RESIZED},
                                           FlaggedSignal{SIGTSTP, EVENT_STOP},
                                           FlaggedSignal{SIGTTIN, EVENT_STOP},
                                           FlaggedSignal{SIGTTOU, EVENT_STOP},
                                           FlaggedSignal{SIGCONT, EVENT_CONTINUED}));
#endif

// Asking whether the line hung up changes nothing; the write that fails
// after it makes the terminal gone.
TEST_F(TerminalOnPty, IsGoneOnceAWriteFailsAfterTheLineHangsUp) {
    Terminal terminal(keys_and_screen(slave_));
    EXPECT_TRUE(terminal.write_all("abc"));
    EXPECT_FALSE(terminal.hung_up());
    ::close(master_);
    master_ = -1;
    EXPECT_TRUE(terminal.hung_up());
    EXPECT_TRUE(terminal.hung_up());
    EXPECT_FALSE(terminal.gone());
    EXPECT_FALSE(terminal.write_all("more"));
    EXPECT_TRUE(terminal.gone());
}

TEST_F(TerminalOnPty, AWriteErrorMakesItGone) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    ::close(pipe_ends[0]);
    Terminal terminal(TerminalSetup{slave_, pipe_ends[1], true, false});
    EXPECT_FALSE(terminal.write_all("x")) << "EPIPE, with SIGPIPE ignored";
    EXPECT_TRUE(terminal.gone());
    ::close(pipe_ends[1]);
}

TEST_F(TerminalOnPty, IsTakenByOneObjectAtATime) {
    const Terminal terminal(keys_and_screen(slave_));
    EXPECT_THROW(Terminal second(keys_and_screen(slave_)), std::logic_error);
}

}  // namespace
}  // namespace velorim::testing
