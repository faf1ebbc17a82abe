// SPDX-License-Identifier: MIT
// TerminalSession on a pseudo-terminal, as the console's display: what the
// console does between two waits for a key goes out in one piece when the
// session must wait, and nothing before it; a signal during the wait is
// handled there and the wait goes on; an output that goes away ends the keys.
// After the session's bytes the test writes a mark of its own on the same
// terminal, so that reading up to the mark gives exactly what was written
// before it, with no waiting on time.
#include "tty/terminal_session.hpp"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "console/pacer.hpp"
#include "keys/key_tables.hpp"
#include "support/case_name.hpp"
#include "support/vterm_screen.hpp"
#include "support/write_all.hpp"

namespace velorim::testing {
namespace {

constexpr std::string_view MARK = "\x1b_mark\x1b\\";  // an APC string the session never sends

class DrawnTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        const winsize size{25, 80, 0, 0};
        if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
    }
    void TearDown() override {
        ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }

    // Keys and screen on the pseudo-terminal.
    SessionSetup keys_and_screen() const {
        return SessionSetup{slave_, slave_, -1, true, OutputChoice::screen};
    }
    void type(std::string_view bytes) const { write_all(master_, bytes); }

    // What the session wrote since the last call.
    std::string written() {
        write_all(slave_, MARK);
        std::string bytes;
        while (bytes.size() < MARK.size() ||
               bytes.compare(bytes.size() - MARK.size(), MARK.size(), MARK) != 0) {
            char chunk[256];
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n <= 0) throw std::runtime_error("reading the terminal");
            bytes.append(chunk, static_cast<std::size_t>(n));
        }
        bytes.resize(bytes.size() - MARK.size());
        return bytes;
    }

    // Types a key, takes it from the session, and returns what the session
    // wrote meanwhile.
    std::string written_for_key(Pacer& pacer, std::string_view typed, KeyStroke key) {
        type(typed);
        EXPECT_EQ(pacer.next_key(), key);
        return written();
    }

    int master_ = -1;
    int slave_ = -1;
};

TEST_F(DrawnTerminal, UpdatesAreDrawnTogetherWhenTheSessionWaits) {
    TerminalSession session(keys_and_screen());
    Pacer pacer(session);
    testing::VTermScreen shown(25, 80);
    shown.feed(written());  // the setup sequences

    TextScreen screen;
    screen.print_text("ann\202e");
    pacer.update(screen);
    screen.write_text("? ");
    pacer.update(screen);
    screen.set_cursor_visible(true);
    pacer.update(screen);
    EXPECT_EQ(written(), "");

    shown.feed(written_for_key(pacer, "a", {'a', 0x1E}));
    EXPECT_EQ(shown.row(1), "ann\xc3\251e?");
    EXPECT_EQ(shown.cursor_column(), 8);
    EXPECT_TRUE(shown.cursor_visible());

    EXPECT_EQ(written_for_key(pacer, "b", {'b', 0x30}), "") << "a screen already drawn is not drawn again";

    screen.write_text("1");
    pacer.update(screen);
    EXPECT_EQ(written_for_key(pacer, "c", {'c', 0x2E}), "1") << "the cursor already stands after the prompt";
    pacer.finish(screen);
}

// Keys that came in one read are taken without drawing; the screen is drawn
// once before the session must wait, also before an Esc wait, and not again
// for the wait that follows the read of the ESC.
TEST_F(DrawnTerminal, DrawsOnlyWhenItMustWait) {
    TerminalSession session(keys_and_screen());
    Pacer pacer(session);
    (void)written();
    TextScreen screen;
    screen.set_cursor_visible(true);
    screen.write_text("1");
    pacer.update(screen);
    EXPECT_NE(written_for_key(pacer, "abc", {'a', 0x1E}).find('1'), std::string::npos);
    screen.write_text("2");
    pacer.update(screen);
    EXPECT_EQ(pacer.next_key(), (KeyStroke{'b', 0x30}));
    EXPECT_EQ(pacer.next_key(), (KeyStroke{'c', 0x2E}));
    EXPECT_EQ(written(), "") << "keys were queued: no wait, no drawing";
    EXPECT_EQ(written_for_key(pacer, "\x1b", keys::ESC_KEY), "2") << "drawn before the read, not after";
    pacer.finish(screen);
}

// Nothing is drawn over the screen found at start until the console shows
// something; from then on, every screen is drawn.
TEST_F(DrawnTerminal, LeavesTheFoundScreenUntilThereIsSomethingToShow) {
    TerminalSession session(keys_and_screen());
    Pacer pacer(session);
    (void)written();
    TextScreen screen;
    pacer.update(screen);
    EXPECT_EQ(written_for_key(pacer, "x", {'x', 0x2D}), "") << "the blank model of the start is not drawn";
    screen.clear_screen();
    pacer.update(screen);
    EXPECT_NE(written_for_key(pacer, "y", {'y', 0x15}), "") << "a clear is drawn";
    pacer.finish(screen);
}

// SIGWINCH during the wait: the screen is drawn again at the new size while
// the session waits, and the wait goes on to the key typed after that.
TEST_F(DrawnTerminal, ARedrawAfterAResizeComesDuringTheWait) {
    TerminalSession session(keys_and_screen());
    Pacer pacer(session);
    TextScreen screen;
    screen.print_text("row one");
    pacer.update(screen);
    (void)written_for_key(pacer, "a", {'a', 0x1E});

    const winsize smaller{10, 40, 0, 0};
    ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &smaller), 0);
    ::raise(SIGWINCH);  // held back until the session waits
    std::string redraw;
    std::thread user([&] {
        while (redraw.find("row one") == std::string::npos) {
            char chunk[256];
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n <= 0) return;
            redraw.append(chunk, static_cast<std::size_t>(n));
        }
        type("5");
    });
    const std::optional<KeyStroke> key = pacer.next_key();
    user.join();
    EXPECT_EQ(key, (KeyStroke{'5', 0x06}));
    testing::VTermScreen shown(10, 40);
    shown.feed(redraw);
    EXPECT_EQ(shown.row(1), "row one");
    pacer.finish(screen);
}

// A pipe whose reading end is closed: every write fails with EPIPE.
struct DeadPipe {
    DeadPipe() {
        if (::pipe(ends) != 0) throw std::runtime_error("pipe");
        ::close(ends[0]);
    }
    ~DeadPipe() { ::close(ends[1]); }
    DeadPipe(const DeadPipe&) = delete;
    DeadPipe& operator=(const DeadPipe&) = delete;
    int write_end() const { return ends[1]; }
    int ends[2] = {-1, -1};
};

// The screen drawn on a terminal that hangs up, with keys still to come from
// a pipe: the failed drawing ends the keys at once, and says so.
TEST_F(DrawnTerminal, AFailedDrawingEndsTheKeys) {
    int keys[2];
    ASSERT_EQ(::pipe(keys), 0);
    write_all(keys[1], "ab");
    TerminalSession session(SessionSetup{keys[0], slave_, -1, false, OutputChoice::screen});
    Pacer pacer(session);
    TextScreen screen;
    screen.print_text("drawn");
    pacer.update(screen);
    ::close(master_);
    master_ = -1;
    EXPECT_EQ(pacer.next_key(), std::nullopt);
    EXPECT_EQ(pacer.next_key(), std::nullopt);
    EXPECT_TRUE(session.output_lost());
    pacer.finish(screen);
    ::close(keys[0]);
    ::close(keys[1]);
}

// Keys from the terminal, the screens as plain text into a pipe that nobody
// reads: the first screen written fails, and no key is given after it, not
// even one already read and queued.
TEST_F(DrawnTerminal, AFailedPlainWriteEndsTheKeys) {
    const DeadPipe output;
    TerminalSession session(SessionSetup{slave_, output.write_end(), -1, true, OutputChoice::pages});
    Pacer pacer(session);
    type("ab");
    EXPECT_EQ(pacer.next_key(), (KeyStroke{'a', 0x1E}));
    TextScreen screen;
    screen.print_text("banner");
    pacer.update(screen);
    EXPECT_FALSE(session.output_lost());
    screen.clear_screen();
    pacer.update(screen);
    EXPECT_TRUE(session.output_lost());
    EXPECT_EQ(pacer.next_key(), std::nullopt) << "'b' was queued";
    pacer.finish(screen);
}

struct IdentityCase {
    const char* name;
    TerminalIdentity identity;
    bool repeat;
    bool scroll_up;
};

class RepeatDecision : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(RepeatDecision, RepeatAndScrollUpOnlyWhereTheTerminalIsKnownToHaveThem) {
    EXPECT_EQ(known_capabilities(GetParam().identity).repeat, GetParam().repeat);
    EXPECT_EQ(known_capabilities(GetParam().identity).scroll_up, GetParam().scroll_up);
}

const IdentityCase IDENTITY_CASES[] = {
    {"xterm_itself", {"xterm-256color", true, false}, true, true},
    {"only_claims_xterm", {"xterm-256color", false, false}, false, true},
    {"xterm_version_without_xterm_term", {"vt100", true, false}, false, false},
    {"tmux", {"tmux-256color", false, false}, true, true},
    {"screen_inside_tmux", {"screen-256color", false, true}, true, true},
    {"gnu_screen", {"screen-256color", true, false}, false, false},
    {"kitty", {"xterm-kitty", false, false}, true, true},
    {"alacritty", {"alacritty", false, false}, true, true},
    {"foot", {"foot-extra", false, false}, true, true},
    {"linux_console", {"linux", false, false}, false, false},
    {"no_term", {"", false, false}, false, false},
};

INSTANTIATE_TEST_SUITE_P(Terminals, RepeatDecision, ::testing::ValuesIn(IDENTITY_CASES), testing::CaseName{});

}  // namespace
}  // namespace velorim::testing
