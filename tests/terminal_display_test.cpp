// SPDX-License-Identifier: MIT
// TerminalDisplay on a pseudo-terminal: what the console does between two
// waits for a key goes out in one piece at the flush, and nothing before it.
// After the display's bytes the test writes a mark of its own on the same
// terminal, so that reading up to the mark gives exactly what was written
// before it, with no waiting on time.
#include "tty/terminal_display.hpp"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "support/vterm_screen.hpp"

namespace velorim {
namespace {

constexpr std::string_view MARK = "\x1b_mark\x1b\\";  // an APC string the display never sends

class DrawnTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        const winsize size{25, 80, 0, 0};
        if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
    }
    void TearDown() override {
        ::close(slave_);
        ::close(master_);
    }

    // What the display wrote since the last call.
    std::string written() {
        if (::write(slave_, MARK.data(), MARK.size()) != static_cast<ssize_t>(MARK.size()))
            throw std::runtime_error("writing the mark");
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

    int master_ = -1;
    int slave_ = -1;
};

TEST_F(DrawnTerminal, UpdatesAreDrawnTogetherAtTheFlush) {
    Terminal terminal(TerminalSetup{slave_, slave_, false, true});
    TerminalDisplay display(terminal);
    testing::VTermScreen shown(25, 80);
    shown.feed(written());  // the setup sequences

    TextScreen screen;
    screen.print_text("ann\202e");
    display.update(screen);
    screen.write_text("? ");
    display.update(screen);
    screen.set_cursor_visible(true);
    display.update(screen);
    EXPECT_EQ(written(), "");

    display.flush();
    const std::string drawn = written();
    shown.feed(drawn);
    EXPECT_EQ(shown.row(1), "ann\xc3\251e?");
    EXPECT_EQ(shown.cursor_column(), 8);
    EXPECT_TRUE(shown.cursor_visible());

    display.flush();
    EXPECT_EQ(written(), "") << "a screen already drawn is not drawn again";

    screen.write_text("1");
    display.update(screen);
    display.flush();
    EXPECT_EQ(written(), "1") << "the cursor already stands after the prompt";
    terminal.give_back();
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

INSTANTIATE_TEST_SUITE_P(Terminals, RepeatDecision, ::testing::ValuesIn(IDENTITY_CASES),
                         [](const ::testing::TestParamInfo<IdentityCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace velorim
