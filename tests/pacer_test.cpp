// SPDX-License-Identifier: MIT
// The Pacer and run_in_session over a scripted session: which screens are
// drawn and when, the screen found at start, the redraws after the
// platform's events, a lost output and the exit statuses. The session writes
// down, in order, every call it gets, so that a case is its script and the
// calls expected.
#include "console/pacer.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/program.hpp"
#include "support/case_name.hpp"
#include "support/scripted_console.hpp"

namespace velorim::testing {
namespace {

using Log = std::vector<std::string>;

// What one wait brings: keys, each byte one key with that code, and events.
struct Read {
    std::string keys;
    unsigned events = 0;
};

// The screen's rows down to the last one not blank, joined by '/'.
std::string rows_of(const TextScreen& screen) {
    std::string text;
    int last = SCREEN_ROWS;
    while (last > 0 && row_text(screen, last).empty()) --last;
    for (int row = 1; row <= last; ++row) {
        if (row > 1) text += '/';
        text += row_text(screen, row);
    }
    return text;
}

class ScriptedSession final : public Session {
public:
    explicit ScriptedSession(std::vector<Read> reads) : reads_(reads.begin(), reads.end()) {}

    std::optional<KeyStroke> take_key() override {
        if (keys_.empty()) return std::nullopt;
        const KeyStroke key{static_cast<std::uint8_t>(keys_.front()), 0};
        keys_.pop_front();
        return key;
    }
    bool keys_ended() const override { return reads_.empty() && keys_.empty(); }
    unsigned wait_and_read() override {
        log.push_back("wait");
        const Read read = reads_.front();
        reads_.pop_front();
        keys_.insert(keys_.end(), read.keys.begin(), read.keys.end());
        return read.events;
    }

    Output& output() override { return output_; }
    void stop_until_continued(const TextScreen* shown) override {
        log.push_back("stop " + (shown != nullptr ? rows_of(*shown) : std::string("over the found screen")));
    }
    void take_again() override { log.push_back("take again"); }
    void finish(const TextScreen& last, bool drawn) override {
        log.push_back(drawn ? "finish " + rows_of(last) : std::string("finish over the found screen"));
    }
    void abandon(const TextScreen& shown, bool drawn) override {
        log.push_back(drawn ? "abandon " + rows_of(shown) : std::string("abandon over the found screen"));
    }

    bool output_lost() const override { return lost_; }
    int write_error() const override { return EPIPE; }
    void say_error(std::string_view line) override { said += line; }

    Log log;
    std::string said;
    bool lose_at_draw = false;
    int lose_at_follow = 0;  // the follow, counted from 1, at which the output goes away
    int follows = 0;

private:
    // The output, writing down what it is asked beside the session's calls.
    class ScriptedOutput final : public Output {
    public:
        explicit ScriptedOutput(ScriptedSession& session) : session_(session) {}
        void follow(const TextScreen& /*screen*/) override {
            if (++session_.follows == session_.lose_at_follow) session_.lost_ = true;
        }
        void present(const TextScreen& screen) override {
            if (session_.lose_at_draw) {
                session_.lost_ = true;
                return;
            }
            session_.log.push_back("draw " + rows_of(screen));
        }
        void forget_shown() override { session_.log.push_back("forget"); }
        void finish(const TextScreen& /*last*/, bool /*drawn*/) override {}
        void abandon(const TextScreen& /*shown*/, bool /*drawn*/) override {}

    private:
        ScriptedSession& session_;
    };

    ScriptedOutput output_{*this};
    std::deque<Read> reads_;
    std::deque<char> keys_;
    bool lost_ = false;
};

// ---------------------------------------------------------------------------
// The screen found at start stays until there is something to show: no
// clear, the cursor hidden and every cell blank. Each case shows or not,
// then waits for a key, and ends.

struct FoundScreenCase {
    const char* name;
    std::function<void(Console&)> before_the_wait;
    Log calls;
};

void PrintTo(const FoundScreenCase& value, std::ostream* out) { *out << value.name; }

const FoundScreenCase FOUND_SCREEN_CASES[] = {
    {"nothing_shown", [](Console&) {}, {"wait", "finish over the found screen"}},
    {"cursor_shown", [](Console& c) { c.set_cursor_visible(true); }, {"draw ", "wait", "finish "}},
    {"cleared", [](Console& c) { c.clear_screen(); }, {"draw ", "wait", "finish "}},
    // Text written before any clear is shown too.
    {"text_before_a_clear",
     [](Console& c) { c.print_text("banner"); },
     {"draw banner", "wait", "finish banner"}},
    {"line_end_only", [](Console& c) { c.end_line(); }, {"wait", "finish over the found screen"}},
};

class FoundScreen : public ::testing::TestWithParam<FoundScreenCase> {};

TEST_P(FoundScreen, IsKeptUntilThereIsSomethingToShow) {
    ScriptedSession session({Read{"k"}});
    const auto& before = GetParam().before_the_wait;
    EXPECT_EQ(run_in_session(session,
                             [&](Console& c) {
                                 c.start_console();
                                 before(c);
                                 c.wait_key();
                             }),
              0);
    EXPECT_EQ(session.log, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(Pacer, FoundScreen, ::testing::ValuesIn(FOUND_SCREEN_CASES), CaseName{});

// ---------------------------------------------------------------------------

// Many operations between two waits are one draw, at the wait; keys already
// read are taken without drawing; a wait after no change draws nothing.
TEST(Pacer, DrawsOnceAtEachWaitAndOnlyWhatChanged) {
    ScriptedSession session({Read{"xy"}, Read{"z"}, Read{"w"}});
    std::string keys;
    EXPECT_EQ(run_in_session(session,
                             [&](Console& c) {
                                 c.start_console();
                                 c.print_text("a");
                                 c.print_text("b");
                                 keys += static_cast<char>(c.read_key().code);
                                 keys += static_cast<char>(c.read_key().code);
                                 c.end_line();
                                 c.print_text("c");
                                 keys += static_cast<char>(c.read_key().code);
                                 keys += static_cast<char>(c.read_key().code);
                             }),
              0);
    EXPECT_EQ(keys, "xyzw");
    EXPECT_EQ(session.log, (Log{"draw ab", "wait", "draw ab/c", "wait", "wait", "finish ab/c"}));
}

// ---------------------------------------------------------------------------
// The platform's events during a wait: what is on view is forgotten and drawn
// again at once, while the wait goes on; a stop gives the screen back with
// the screen on view, a continue takes it again. Over the screen found at
// start nothing is drawn.

struct EventCase {
    const char* name;
    unsigned events;
    bool shown;  // the console printed something before the wait
    Log calls;
};

void PrintTo(const EventCase& value, std::ostream* out) { *out << value.name; }

const EventCase EVENT_CASES[] = {
    {"resize", EVENT_RESIZED, true, {"draw a", "wait", "forget", "draw a", "wait", "finish a"}},
    {"stop", EVENT_STOP, true, {"draw a", "wait", "stop a", "forget", "draw a", "wait", "finish a"}},
    {"continue",
     EVENT_CONTINUED,
     true,
     {"draw a", "wait", "take again", "forget", "draw a", "wait", "finish a"}},
    {"resize_over_the_found_screen",
     EVENT_RESIZED,
     false,
     {"wait", "forget", "wait", "finish over the found screen"}},
    {"stop_over_the_found_screen",
     EVENT_STOP,
     false,
     {"wait", "stop over the found screen", "forget", "wait", "finish over the found screen"}},
};

class Events : public ::testing::TestWithParam<EventCase> {};

TEST_P(Events, RedrawTheScreenOnViewDuringTheWait) {
    const EventCase& c = GetParam();
    ScriptedSession session({Read{"", c.events}, Read{"k"}});
    EXPECT_EQ(run_in_session(session,
                             [&](Console& console) {
                                 console.start_console();
                                 if (c.shown) console.print_text("a");
                                 console.wait_key();
                             }),
              0);
    EXPECT_EQ(session.log, c.calls);
}

INSTANTIATE_TEST_SUITE_P(Pacer, Events, ::testing::ValuesIn(EVENT_CASES), CaseName{});

// ---------------------------------------------------------------------------
// A lost output: no key is given from then on, not even one already read;
// nothing is drawn at the end; the exit status is EXIT_OUTPUT_LOST, whatever
// the program's own end, and the one line says why.

const std::string OUTPUT_LOST_LINE =
    "velorim : \u00E9criture impossible sur la sortie standard (plus personne ne la lit)\n";

TEST(LostOutput, AtADrawEndsTheKeys) {
    ScriptedSession session({Read{"ab"}});
    session.lose_at_draw = true;
    int keys_read = 0;
    EXPECT_EQ(run_in_session(session,
                             [&](Console& c) {
                                 c.start_console();
                                 c.print_text("a");
                                 c.read_key();
                                 ++keys_read;
                             }),
              EXIT_OUTPUT_LOST);
    EXPECT_EQ(keys_read, 0);
    EXPECT_EQ(session.log, (Log{"finish over the found screen"}));
    EXPECT_EQ(session.said, OUTPUT_LOST_LINE);
}

TEST(LostOutput, AsTheScreenIsFollowedEndsTheKeysStillQueued) {
    ScriptedSession session({Read{"ab"}});
    std::string keys;
    EXPECT_EQ(run_in_session(session,
                             [&](Console& c) {
                                 c.start_console();
                                 c.print_text("a");
                                 keys += static_cast<char>(c.read_key().code);
                                 session.lose_at_follow = session.follows + 1;
                                 c.print_text("b");
                                 keys += static_cast<char>(c.read_key().code);
                                 c.report_error(ERROR_OVERFLOW, 1);
                             }),
              EXIT_OUTPUT_LOST);
    EXPECT_EQ(keys, "a") << "'b' was queued";
    EXPECT_EQ(session.log, (Log{"draw a", "wait", "finish over the found screen"}));
    EXPECT_EQ(session.said, OUTPUT_LOST_LINE);
}

// ---------------------------------------------------------------------------
// The end of the program as the exit status; a failure gives the screen back
// through abandon.

struct EndCase {
    const char* name;
    std::function<void(Console&)> end;
    int status;
    const char* last_call;
    const char* said;  // on standard error
};

void PrintTo(const EndCase& value, std::ostream* out) { *out << value.name; }

const EndCase END_CASES[] = {
    {"body_returns", [](Console&) {}, 0, "finish a", ""},
    {"end_program", [](Console& c) { c.end_program(); }, 0, "finish a", ""},
    {"report_error", [](Console& c) { c.report_error(ERROR_OVERFLOW, 3); }, 6,
     "finish a/Error 6 at pgm-ctr: 3", ""},
    {"failure", [](Console&) { throw std::runtime_error("broken"); }, EXIT_SOFTWARE_FAULT, "abandon a",
     "velorim: broken\n"},
    {"failure_of_another_kind", [](Console&) { throw 1; }, EXIT_SOFTWARE_FAULT, "abandon a",
     "velorim: unexpected failure\n"},
};

class Ends : public ::testing::TestWithParam<EndCase> {};

TEST_P(Ends, GiveTheExitStatusOnceTheScreenIsGivenBack) {
    ScriptedSession session({});
    EXPECT_EQ(run_in_session(session,
                             [&](Console& c) {
                                 c.start_console();
                                 c.print_text("a");
                                 GetParam().end(c);
                             }),
              GetParam().status);
    EXPECT_EQ(session.log, Log{GetParam().last_call});
    EXPECT_EQ(session.said, GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(RunInSession, Ends, ::testing::ValuesIn(END_CASES), CaseName{});

}  // namespace
}  // namespace velorim::testing
