// SPDX-License-Identifier: MIT
// Faults around velorim on a pseudo-terminal: every fatal signal mid-entry,
// also while the terminal takes no output, and one the program brings on
// itself; the line hanging up (idle and while the program writes), a stop and
// continue (the continue also at once after the stop), resizes mid-dialogue,
// Enter typed before the start, the end of the input and outputs that go
// away. Each ends the program (or lets it go on), without a hang or a busy
// loop, with the terminal given back as it was found; a stop and a resize
// redraw the whole screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/case_name.hpp"
#include "support/output_audit.hpp"
#include "support/text_rows.hpp"
#include "support/velorim_run.hpp"

namespace velorim::testing {
namespace {

const std::string VELORIM = VELORIM_PROGRAM;
constexpr int EXIT_OUTPUT_LOST = 74;

// A hang-up ends the program within this time...
constexpr std::chrono::milliseconds HANG_UP_END = 1s;
// ...and the program uses less CPU than this while it ends.
constexpr std::chrono::milliseconds ENDING_CPU = 200ms;

const std::string HYPHENS_40(40, '-');

// The screen of an answered question with "3" typed at the choice prompt.
const std::vector<std::string> ANSWERED_ROWS{
    "ann\u00E9e? 1999",
    "mois? 12",
    "jour? 25",
    "samedi",
    "",
    "",
    HYPHENS_40,
    "Voulez vous trouver un autre jour?",
    HYPHENS_40,
    "OUI (1) , NON (2) ? 3",
};

// The CPU time a live process has used so far (/proc/<pid>/stat).
std::chrono::microseconds cpu_time_so_far(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stoll(field);  // utime, stime
    return std::chrono::microseconds(ticks * 1000000 / ::sysconf(_SC_CLK_TCK));
}

// True once the process sits blocked in write(2) (/proc/<pid>/syscall).
bool blocked_in_write(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    return file >> number && number == SYS_write;
}

// The bytes a live process has written so far (/proc/<pid>/io).
long long bytes_written(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long long value = 0;
    while (file >> name >> value)
        if (name == "wchar:") return value;
    return -1;
}

// Whether signal_number waits for the stopped process pid (/proc's SigPnd
// and ShdPnd, the thread's and the process's pending sets, in hexadecimal).
bool signal_pending(pid_t pid, int signal_number) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const unsigned long long bit = 1ULL << (signal_number - 1);
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
            if ((std::stoull(line.substr(7), nullptr, 16) & bit) != 0) return true;
        }
    }
    return false;
}

// The last bytes of an output, ESC spelt out, for a failure's message.
std::string visible_tail(std::string_view output) {
    std::string tail;
    for (const char c : output.substr(output.size() - std::min<std::size_t>(output.size(), 40)))
        tail += c == '\x1b' ? std::string("ESC") : std::string(1, c);
    return tail;
}

// Waits with a deadline, without reading the program's output.
bool wait_without_reading(const std::function<bool()>& done,
                          std::chrono::milliseconds timeout = PTY_TIMEOUT) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        ::usleep(2000);
    }
    return true;
}

// The banner drawn again at each SIGWINCH, unread, until the terminal's
// buffers are full and the program waits in write(2).
bool fill_until_blocked_in_write(VelorimRun& run) {
    const pid_t pid = run.session.pid();
    for (int redraws = 0; redraws < 500 && !blocked_in_write(pid); ++redraws) {
        const long long before = bytes_written(pid);
        run.session.send_signal(SIGWINCH);
        if (!wait_without_reading([&] { return bytes_written(pid) > before || blocked_in_write(pid); }))
            return false;
    }
    return blocked_in_write(pid);
}

void expect_given_back(VelorimRun& run) {
    expect_same_modes(run.session.modes(), run.session.modes_at_start());
    EXPECT_TRUE(run.session.screen().cursor_visible());
    EXPECT_TRUE(autowrap_on(run.session));
}

// The program ends by signal_number, the terminal given back.
void expect_ended_by(VelorimRun& run, int signal_number) {
    const std::optional<ProcessEnd> end = run.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_FALSE(end->exited);
    EXPECT_EQ(end->signal, signal_number);
    expect_given_back(run);
}

// The rest of the question answered (25 December 1999), then the choice 2:
// the program ends with "samedi" shown and the terminal given back.
void expect_answered_end(VelorimRun& run, std::string_view keys) {
    run.session.type(keys);
    const std::optional<ProcessEnd> end = run.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(run.session.row(4), "samedi");
    expect_given_back(run);
}

// At the year prompt with "19" typed.
bool mid_entry(VelorimRun& run) {
    if (!run.at_year_prompt()) return false;
    run.session.type("19");
    return run.session.wait_for_row(1, "ann\u00E9e? 19") && run.cursor_at(1, 10);
}

// A signal by its name.
struct NamedSignal {
    const char* name;
    int number;
};

void PrintTo(const NamedSignal& value, std::ostream* out) { *out << value.name; }

// ---------------------------------------------------------------------------
// A fatal signal from outside, mid-entry.

class FatalSignals : public ::testing::TestWithParam<NamedSignal> {};

TEST_P(FatalSignals, MidEntryGiveTheTerminalBackAndEndAsTheSignalWould) {
    VelorimRun run;
    ASSERT_TRUE(mid_entry(run)) << run.session.output();
    EXPECT_TRUE(raw_modes(run.session.modes()));
    EXPECT_FALSE(autowrap_on(run.session));

    run.session.send_signal(GetParam().number);
    const std::optional<ProcessEnd> end = run.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_FALSE(end->exited);
    EXPECT_EQ(end->signal, GetParam().number);
    expect_given_back(run);
    EXPECT_EQ(run.session.row(1), "ann\u00E9e? 19") << "the last screen stays";
    EXPECT_EQ(foreign_output(run.session.output(), true), "");
    EXPECT_EQ(terminal_state_changes(run.session.screen()), "");
}

// Every signal whose default action ends a process, but SIGKILL.
std::vector<NamedSignal> fatal_signals() {
    std::vector<NamedSignal> signals{
        {"sigterm", SIGTERM},   {"sighup", SIGHUP},           {"sigint", SIGINT},
        {"sigquit", SIGQUIT},   {"sigusr1", SIGUSR1},         {"sigusr2", SIGUSR2},
        {"sigalrm", SIGALRM},   {"sigvtalrm", SIGVTALRM},     {"sigprof", SIGPROF},
        {"sigxcpu", SIGXCPU},   {"sigxfsz", SIGXFSZ},         {"sigpwr", SIGPWR},
        {"sigsys", SIGSYS},     {"sigstkflt", SIGSTKFLT},     {"sigsegv", SIGSEGV},
        {"sigbus", SIGBUS},     {"sigfpe", SIGFPE},           {"sigill", SIGILL},
        {"sigabrt", SIGABRT},   {"sigtrap", SIGTRAP},         {"sigpoll", SIGPOLL},
        {"sigrtmin", SIGRTMIN}, {"sigrtmin_1", SIGRTMIN + 1}, {"sigrtmax", SIGRTMAX},
    };
    return signals;
}

INSTANTIATE_TEST_SUITE_P(Velorim, FatalSignals, ::testing::ValuesIn(fatal_signals()), CaseName{});

// A signal the program brings on itself: SIGXFSZ from its own write past the
// file size limit (ulimit -f 0), the screens going to a file and the keys
// coming from the terminal. The modes are given back all the same, and the
// program ends by that signal.
TEST(FileSizeLimit, WriteBeyondItGivesTheModesBackAndEndsBySigxfsz) {
    char directory_template[] = "/tmp/velorim-limit-XXXXXX";
    ASSERT_NE(::mkdtemp(directory_template), nullptr);
    const std::string output_file = std::string(directory_template) + "/screens";
    PtyOptions options;
    options.limits = {{RLIMIT_FSIZE, 0}};
    options.output_file = output_file;
    std::optional<ProcessEnd> end;
    {
        VelorimRun run(options);
        ASSERT_TRUE(run.session.wait_until([&] { return raw_modes(run.session.modes()); }));
        run.session.type(" ");  // the banner's screen written at its clear: past the limit
        end = run.session.wait_for_end();
        ASSERT_TRUE(end.has_value());
        expect_same_modes(run.session.modes(), run.session.modes_at_start());
    }
    std::remove(output_file.c_str());
    ::rmdir(directory_template);
    EXPECT_FALSE(end->exited) << "exit status " << end->status;
    EXPECT_EQ(end->signal, SIGXFSZ);
}

// A signal ignored when the program starts (nohup, a parent's choice) stays
// ignored: the program goes on as if nothing came.
TEST(FatalSignalsIgnoredAtStart, StayIgnored) {
    const std::vector<int> ignored{SIGUSR1, SIGALRM, SIGRTMIN};
    PtyOptions options;
    options.ignored_signals = ignored;
    VelorimRun run(options);
    ASSERT_TRUE(mid_entry(run));
    for (const int s : ignored) run.session.send_signal(s);
    run.session.type("99\r12\r25\r2\r");
    const std::optional<ProcessEnd> end = run.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(run.session.row(4), "samedi");
}

// ---------------------------------------------------------------------------
// A fatal signal while the terminal takes no output: its flow stopped from
// upstream (Ctrl+S), or its buffer full because nothing reads it. The program
// still ends at once, as the signal would, with the modes given back; the
// restore sequences that the terminal cannot take are dropped.

// What the terminal shows once it takes output again, after the program has
// ended: the restore came through the frames still queued, no sequence is
// left open to swallow the shell's first byte, and the keypad is numeric.
void expect_restored_once_shown(VelorimRun& run) {
    VTermScreen& screen = run.session.screen();
    EXPECT_TRUE(run.session.wait_until([&] { return autowrap_on(run.session) && screen.cursor_visible(); }))
        << "the restore never arrived: " << visible_tail(run.session.output());
    EXPECT_NE(screen.press_keypad(KeypadKey::enter), "\x1bOM") << "the keypad left in application mode";
    const int column = screen.cursor_column();
    screen.feed("$");
    EXPECT_EQ(screen.cursor_column(), column + 1) << "the shell's first byte was swallowed";
}

// A fatal signal ends the program within this time even then.
constexpr std::chrono::milliseconds STALLED_END = 2s;

struct Stall {
    const char* name;
    bool flow_stopped;  // else the buffer filled up
};

void PrintTo(const Stall& value, std::ostream* out) { *out << value.name; }

class StalledOutput : public ::testing::TestWithParam<Stall> {};

TEST_P(StalledOutput, FatalSignalStillEndsTheProgramWithTheModesBack) {
    VelorimRun run;
    ASSERT_TRUE(run.banner_shown());  // the whole banner drawn at each redraw
    const pid_t pid = run.session.pid();
    run.session.pause_reading(true);
    if (GetParam().flow_stopped) {
        run.session.stop_output();
        run.session.send_signal(SIGWINCH);  // a redraw that waits in write(2)
        ASSERT_TRUE(wait_without_reading([&] { return blocked_in_write(pid); }));
    } else {
        ASSERT_TRUE(fill_until_blocked_in_write(run));
    }
    run.session.send_signal(SIGTERM);
    const std::optional<ProcessEnd> end = run.session.wait_for_end(STALLED_END);
    if (GetParam().flow_stopped) run.session.resume_output();
    run.session.pause_reading(false);
    ASSERT_TRUE(end.has_value()) << "still running while the terminal takes no output";
    EXPECT_FALSE(end->exited);
    EXPECT_EQ(end->signal, SIGTERM);
    expect_same_modes(run.session.modes(), run.session.modes_at_start());
    expect_restored_once_shown(run);
}

INSTANTIATE_TEST_SUITE_P(Velorim, StalledOutput,
                         ::testing::Values(Stall{"flow_stopped", true}, Stall{"buffer_full", false}),
                         CaseName{});

// ---------------------------------------------------------------------------
// The line hangs up: while the program waits for a key, or while it is
// blocked writing a screen that the terminal does not read. With SIGHUP ignored
// (nohup) the failing read or write ends it instead of the signal.

struct HangUpCase {
    const char* name;
    bool while_writing;
    bool sighup_ignored;
};

void PrintTo(const HangUpCase& value, std::ostream* out) { *out << value.name; }

class HangUp : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(HangUp, EndsTheProgramSoonAndWithoutSpinning) {
    const HangUpCase& c = GetParam();
    PtyOptions options;
    if (c.sighup_ignored) options.ignored_signals = {SIGHUP};
    VelorimRun run(options);
    if (c.while_writing) {
        ASSERT_TRUE(run.banner_shown());
        ASSERT_TRUE(fill_until_blocked_in_write(run));
    } else {
        ASSERT_TRUE(run.at_year_prompt());
    }
    const std::chrono::microseconds cpu_before = cpu_time_so_far(run.session.pid());
    run.session.hang_up();
    const std::optional<ProcessEnd> end = run.session.wait_for_end(HANG_UP_END);
    ASSERT_TRUE(end.has_value()) << "still running after the hang-up";
    EXPECT_LT(run.session.cpu_time() - cpu_before, ENDING_CPU);
    if (c.sighup_ignored) {
        EXPECT_TRUE(end->exited);
        EXPECT_EQ(end->status, c.while_writing ? EXIT_OUTPUT_LOST : 0);
    } else {
        const bool by_signal = !end->exited && end->signal == SIGHUP;
        const bool by_error = end->exited && end->status == (c.while_writing ? EXIT_OUTPUT_LOST : 0);
        EXPECT_TRUE(by_signal || by_error) << end->exited << " " << end->status << " " << end->signal;
    }
}

INSTANTIATE_TEST_SUITE_P(Velorim, HangUp,
                         ::testing::Values(HangUpCase{"waiting_for_a_key", false, false},
                                           HangUpCase{"waiting_for_a_key_nohup", false, true},
                                           HangUpCase{"while_writing", true, false},
                                           HangUpCase{"while_writing_nohup", true, true}),
                         CaseName{});

// ---------------------------------------------------------------------------
// A stop signal mid-entry (SIGTSTP, or SIGTTIN or SIGTTOU sent from outside):
// the terminal given back while stopped; after SIGCONT the raw modes again
// and the whole screen drawn anew, the entry going on.

class StopSignals : public ::testing::TestWithParam<NamedSignal> {};

TEST_P(StopSignals, MidEntryGiveTheTerminalBackAndRedrawAfter) {
    VelorimRun run;
    ASSERT_TRUE(mid_entry(run));
    run.session.send_signal(GetParam().number);
    ASSERT_TRUE(run.session.wait_for_stop());
    ASSERT_TRUE(run.session.wait_until([&] { return autowrap_on(run.session); }));
    expect_given_back(run);

    // Meanwhile the shell clears the screen and shows its prompt.
    run.session.screen().feed("\x1b[H\x1b[2J$ fg\r\n");
    run.session.send_signal(SIGCONT);
    ASSERT_TRUE(run.session.wait_for_continue());
    EXPECT_TRUE(run.shows({"ann\u00E9e? 19", ""})) << run.session.row(1) << "\n" << run.session.row(2);
    EXPECT_TRUE(run.cursor_at(1, 10));
    EXPECT_TRUE(run.session.screen().cursor_visible());
    EXPECT_FALSE(autowrap_on(run.session));
    EXPECT_TRUE(raw_modes(run.session.modes()));

    expect_answered_end(run, "99\r12\r25\r2\r");
    EXPECT_EQ(foreign_output(run.session.output()), "");
}

INSTANTIATE_TEST_SUITE_P(Velorim, StopSignals,
                         ::testing::Values(NamedSignal{"sigtstp", SIGTSTP}, NamedSignal{"sigttin", SIGTTIN},
                                           NamedSignal{"sigttou", SIGTTOU}),
                         CaseName{});

// A SIGCONT that comes at once after the SIGTSTP, before the program has
// stopped itself, is not lost: the program goes on either way. With the
// terminal's flow stopped while the program gives it back, the continue
// surely comes before the stop; without, it comes at any moment, many times.

// The typed key shows within this time when the program runs.
constexpr std::chrono::milliseconds KEY_SHOWN = 3s;

TEST(StopAndContinue, AContinueWhileTheTerminalIsGivenBackIsNotLost) {
    VelorimRun run;
    ASSERT_TRUE(mid_entry(run));
    const pid_t pid = run.session.pid();
    run.session.stop_output();
    run.session.send_signal(SIGTSTP);
    ASSERT_TRUE(wait_without_reading([&] { return blocked_in_write(pid); }));
    run.session.send_signal(SIGCONT);
    run.session.resume_output();
    run.session.type("9");
    EXPECT_TRUE(run.session.wait_for_row(1, "ann\u00E9e? 199", KEY_SHOWN)) << "stopped for good";
    EXPECT_TRUE(run.session.wait_until([&] { return raw_modes(run.session.modes()); }, KEY_SHOWN))
        << "stopped for good";
    run.session.type("9\r12\r25\r2\r");
    const std::optional<ProcessEnd> end = run.session.wait_for_end(KEY_SHOWN);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(run.session.row(4), "samedi");
    expect_given_back(run);
}

TEST(StopAndContinue, AContinueAtOnceAfterTheStopIsNeverLost) {
    VelorimRun run;
    ASSERT_TRUE(mid_entry(run));
    for (int round = 0; round < 40; ++round) {
        run.session.send_signal(SIGTSTP);
        run.session.send_signal(SIGCONT);
        const char* const key = round % 2 == 0 ? "9" : "\b";
        const char* const shown = round % 2 == 0 ? "ann\u00E9e? 199" : "ann\u00E9e? 19";
        run.session.type(key);
        ASSERT_TRUE(run.session.wait_for_row(1, shown, KEY_SHOWN)) << "stopped for good in round " << round;
        // The terminal echoes a key typed to a stopped program too: only the
        // raw modes tell that the program has taken the terminal again.
        ASSERT_TRUE(run.session.wait_until([&] { return raw_modes(run.session.modes()); }, KEY_SHOWN))
            << "stopped for good in round " << round;
    }
    run.session.type("99\r12\r25\r2\r");
    const std::optional<ProcessEnd> end = run.session.wait_for_end(KEY_SHOWN);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    expect_given_back(run);
}

// Keys typed while the program is stopped are taken in by the line discipline
// under the modes the program gave back (ICRNL turns the Enter into a line
// feed); once continued, they are still the keys that were typed, as before
// the start.
TEST(StopAndContinue, KeysTypedWhileStoppedAreTheKeysTyped) {
    VelorimRun run;
    ASSERT_TRUE(mid_entry(run));
    run.session.send_signal(SIGTSTP);
    ASSERT_TRUE(run.session.wait_for_stop());
    ASSERT_TRUE(run.session.wait_until([&] { return autowrap_on(run.session); }));
    run.session.type("99\r12\r");
    run.session.send_signal(SIGCONT);
    ASSERT_TRUE(run.session.wait_for_continue());
    EXPECT_TRUE(run.session.wait_for_row(3, "jour?")) << run.session.row(1) << "\n" << run.session.row(2);
    EXPECT_TRUE(run.shows({"ann\u00E9e? 1999", "mois? 12", "jour?"}));
    expect_answered_end(run, "25\r2\r");
}

// Ctrl+C or Ctrl+\ typed while the program is stopped from outside. After
// SIGTSTP the terminal is given back, and its line discipline takes the key
// and raises SIGINT or SIGQUIT: that is no request to end, the key is lost
// and the program goes on once continued. SIGSTOP leaves the terminal raw:
// the key is read as any other, its glyph in the entry. Either way a SIGINT
// sent with kill(2) afterwards still ends the program.
struct KeyWhileStopped {
    const char* name;
    int stop;
    const char* key;
    int raised;            // the signal the key raises, where the terminal is given back
    const char* year_row;  // once continued and "9" typed
};

void PrintTo(const KeyWhileStopped& value, std::ostream* out) { *out << value.name; }

class KeysWhileStopped : public ::testing::TestWithParam<KeyWhileStopped> {};

TEST_P(KeysWhileStopped, DoNotEndTheProgram) {
    const KeyWhileStopped& c = GetParam();
    VelorimRun run;
    ASSERT_TRUE(mid_entry(run));
    run.session.send_signal(c.stop);
    ASSERT_TRUE(run.session.wait_for_stop());
    if (c.stop != SIGSTOP) {
        ASSERT_TRUE(run.session.wait_until([&] { return autowrap_on(run.session); }));
    }
    run.session.type(c.key);
    if (c.stop != SIGSTOP) {
        // The line discipline takes a key in its own time: continued at once,
        // the program may be raw again before the key is seen. Wait until the
        // key has raised its signal.
        ASSERT_TRUE(run.session.wait_until([&] { return signal_pending(run.session.pid(), c.raised); }))
            << "the key raised no signal";
    }
    run.session.send_signal(SIGCONT);
    ASSERT_TRUE(run.session.wait_for_continue());
    ASSERT_TRUE(run.session.wait_until([&] { return raw_modes(run.session.modes()); }));
    run.session.type("9");
    EXPECT_TRUE(run.session.wait_for_row(1, c.year_row)) << run.session.row(1);
    ASSERT_FALSE(run.session.wait_for_end(100ms).has_value()) << "ended by the key typed while stopped";

    run.session.send_signal(SIGINT);
    expect_ended_by(run, SIGINT);
}

INSTANTIATE_TEST_SUITE_P(
    Velorim, KeysWhileStopped,
    ::testing::Values(KeyWhileStopped{"ctrl_c_after_sigtstp", SIGTSTP, "\x03", SIGINT, "ann\u00E9e? 199"},
                      KeyWhileStopped{"ctrl_backslash_after_sigtstp", SIGTSTP, "\x1c", SIGQUIT,
                                      "ann\u00E9e? 199"},
                      KeyWhileStopped{"ctrl_c_after_sigttou", SIGTTOU, "\x03", SIGINT, "ann\u00E9e? 199"},
                      KeyWhileStopped{"ctrl_c_after_sigstop", SIGSTOP, "\x03", 0,
                                      "ann\u00E9e? 19\u2665"
                                      "9"}),
    CaseName{});

// A SIGINT sent with kill(2) while the program is stopped ends it once it is
// continued, as the signal would, the terminal given back.
TEST(StopAndContinue, AKillSentWhileStoppedEndsTheProgramOnceContinued) {
    VelorimRun run;
    ASSERT_TRUE(mid_entry(run));
    run.session.send_signal(SIGTSTP);
    ASSERT_TRUE(run.session.wait_for_stop());
    ASSERT_TRUE(run.session.wait_until([&] { return autowrap_on(run.session); }));
    run.session.send_signal(SIGINT);
    run.session.send_signal(SIGCONT);
    expect_ended_by(run, SIGINT);
    EXPECT_EQ(run.session.row(1), "ann\u00E9e? 19") << "the last screen stays";
}

// ---------------------------------------------------------------------------
// Resizes mid-dialogue: smaller shows what fits from the top-left, larger
// shows the whole screen there, and back at 80 x 25 the emulated screen is
// the model's again.

struct Size {
    int rows;
    int columns;
};

// What a terminal of this size shows of the 25 rows: from the top, but on
// fewer than 25 rows from the row that puts the cursor's row last once it is
// below them.
std::vector<std::string> fitted(std::vector<std::string> rows, Size size, int cursor_row = 1) {
    if (size.rows < 25 && cursor_row > size.rows)
        rows.erase(rows.begin(), rows.begin() + (cursor_row - size.rows));
    rows.resize(static_cast<std::size_t>(size.rows));
    for (std::string& row : rows) row = trimmed(first_columns(row, size.columns));
    return rows;
}

TEST(Resize, MidDialogueShowsWhatFitsAndTheModelOnceBack) {
    VelorimRun run;
    ASSERT_TRUE(run.at_year_prompt());
    ASSERT_TRUE(run.answer_a_question());
    run.session.type("3");
    ASSERT_TRUE(run.shows(fitted(ANSWERED_ROWS, {25, 80}))) << run.session.row(10);
    const std::vector<std::string> model = shown_rows(run.session, 25);
    const int cursor_row = run.session.screen().cursor_row();
    const int cursor_column = run.session.screen().cursor_column();
    ASSERT_EQ(cursor_row, 10);
    ASSERT_EQ(cursor_column, 22);

    for (const Size size : {Size{10, 40}, Size{6, 15}, Size{40, 132}, Size{24, 79}, Size{25, 80}}) {
        run.session.resize(size.rows, size.columns);
        ASSERT_TRUE(run.shows(fitted(model, size, cursor_row))) << size.columns << "x" << size.rows;
        EXPECT_TRUE(run.cursor_at(std::min(cursor_row, size.rows), std::min(cursor_column, size.columns)))
            << size.columns << "x" << size.rows;
    }
    EXPECT_EQ(shown_rows(run.session, 25), model);

    run.session.type("\b2\r");
    const std::optional<ProcessEnd> end = run.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(run.session.row(10), "OUI (1) , NON (2) ? 2");
    expect_given_back(run);
    EXPECT_EQ(foreign_output(run.session.output()), "");
    EXPECT_EQ(terminal_state_changes(run.session.screen()), "");
}

// ---------------------------------------------------------------------------
// Keys typed before the program takes the terminal: the line discipline read
// them under the modes found (ICRNL turned the Enter into a line feed), and
// they are still the keys that were typed. A line feed typed later is a key
// of its own, shown as its glyph.

TEST(TypedBeforeTheStart, EnterEndsTheYearEntry) {
    PtyOptions options;
    options.typed_before_start = " 1999\r";
    VelorimRun run(options);
    EXPECT_TRUE(run.session.wait_for_row(2, "mois?")) << run.session.row(1);
    EXPECT_EQ(run.session.row(1), "ann\u00E9e? 1999");
    run.session.type("12\n");
    EXPECT_TRUE(run.session.wait_for_row(2, "mois? 12\u25D9"));
    expect_answered_end(run, "\b\r25\r2\r");
}

// ---------------------------------------------------------------------------
// The end of the input ends the program as the choice 2 would, wherever it
// comes: keys from a pipe, the screen on the terminal.

TEST(EndOfInput, FromAPipeEndsTheProgramWithTheScreenInPlace) {
    PtyOptions options;
    options.piped_input = "x19";
    VelorimRun run(options);
    const std::optional<ProcessEnd> end = run.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(run.session.row(1), "ann\u00E9e? 19");
    EXPECT_LT(run.session.cpu_time(), ENDING_CPU);
    expect_given_back(run);
}

// Keys and screens both through pipes (plain text), the input ending at
// each step of the dialogue.
struct PlainEnd {
    const char* name;
    const char* input;  // printf's format
    const char* last_line;
};

void PrintTo(const PlainEnd& value, std::ostream* out) { *out << value.name; }

const PlainEnd PLAIN_ENDS[] = {
    {"at_the_banner", "", "CHERCHEZ VOTRE JOUR"},
    {"at_the_year", "x", "ann\u00E9e?"},
    {"mid_year", "x19", "ann\u00E9e? 19"},
    {"at_the_day", "x1999\\n12\\n", "jour?"},
    {"at_the_choice", "x1999\\n12\\n25\\n", "OUI (1) , NON (2) ?"},
};

class PlainInputEnds : public ::testing::TestWithParam<PlainEnd> {};

TEST_P(PlainInputEnds, EndTheProgram) {
    const PlainEnd& c = GetParam();
    const PipedRun result = run_piped("printf '" + std::string(c.input) + "' | timeout 10 " + VELORIM);
    EXPECT_EQ(result.status, 0) << "124 is a hang";
    std::string last = result.output;
    while (!last.empty() && last.back() == '\n') last.pop_back();
    last = last.substr(last.rfind('\n') + 1);
    EXPECT_NE(last.find(c.last_line), std::string::npos) << result.output;
    // Plain text: glyphs, line feeds and the form feeds between screens.
    std::string text = result.output;
    std::erase(text, '\f');
    EXPECT_EQ(text.find_first_of("\x1b\b\r"), std::string::npos);
    EXPECT_EQ(foreign_output(text), "");
}

INSTANTIATE_TEST_SUITE_P(Velorim, PlainInputEnds, ::testing::ValuesIn(PLAIN_ENDS), CaseName{});

// ---------------------------------------------------------------------------
// The output goes away (EPIPE): the program ends with 74 and says so in one
// line on standard error, whether SIGPIPE has its default action or is
// ignored.

const std::string OUTPUT_LOST_LINE =
    "velorim : \u00E9criture impossible sur la sortie standard (plus personne ne la lit)\n";

struct BrokenPipe {
    const char* name;
    const char* before;  // shell words run before the program
};

void PrintTo(const BrokenPipe& value, std::ostream* out) { *out << value.name; }

class BrokenPipes : public ::testing::TestWithParam<BrokenPipe> {};

std::string contents_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// velorim | head -c 10, with enough keys for many screens.
TEST_P(BrokenPipes, IntoHeadEndTheProgramWithASay) {
    const BrokenPipe& c = GetParam();
    char directory_template[] = "/tmp/velorim-pipe-XXXXXX";
    ASSERT_NE(::mkdtemp(directory_template), nullptr);
    const std::string status_file = std::string(directory_template) + "/status";
    const std::string errors_file = std::string(directory_template) + "/errors";
    std::string keys = "x";
    for (int i = 0; i < 400; ++i) keys += "\\n1\\n";  // a refused year, then the choice 1: a new screen
    const std::string command = "printf '" + keys + "' | { " + c.before + " timeout 10 " + VELORIM + " 2> " +
                                errors_file + "; echo $? > " + status_file + "; } | head -c 10";
    const PipedRun result = run_piped(command);
    EXPECT_EQ(result.output.size(), 10u);
    std::ifstream file(status_file);
    int status = -1;
    ASSERT_TRUE(file >> status);
    const std::string errors = contents_of(errors_file);
    std::remove(status_file.c_str());
    std::remove(errors_file.c_str());
    ::rmdir(directory_template);
    EXPECT_EQ(status, EXIT_OUTPUT_LOST) << "141 is SIGPIPE, 124 a hang";
    EXPECT_EQ(errors, OUTPUT_LOST_LINE);
}

INSTANTIATE_TEST_SUITE_P(Velorim, BrokenPipes,
                         ::testing::Values(BrokenPipe{"sigpipe_default", ""},
                                           BrokenPipe{"sigpipe_ignored", "trap '' PIPE;"}),
                         CaseName{});

// Keys from the terminal, the screens into a pipe whose reader is gone: the
// first screen written fails, the program ends, gives the terminal back and
// says why on standard error, here the terminal, after the restore.
TEST(BrokenPipeFromTheTerminal, EndsTheProgramAndGivesTheModesBack) {
    PtyOptions options;
    options.piped_output = true;
    VelorimRun run(options);
    ASSERT_TRUE(run.session.wait_until([&] { return raw_modes(run.session.modes()); }));
    run.session.close_piped_output();
    run.session.type(" ");
    const std::optional<ProcessEnd> end = run.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->status, EXIT_OUTPUT_LOST);
    EXPECT_LT(run.session.cpu_time(), ENDING_CPU);
    expect_same_modes(run.session.modes(), run.session.modes_at_start());
    std::string said = OUTPUT_LOST_LINE;
    said.insert(said.size() - 1, "\r");  // the terminal's own output processing, given back
    const std::string& output = run.session.output();
    EXPECT_TRUE(output.size() >= said.size() &&
                output.compare(output.size() - said.size(), said.size(), said) == 0)
        << output;
}

// ---------------------------------------------------------------------------
// Standard descriptors closed at start (velorim >&-, <&-, 2>&-): each is held
// on /dev/null, so that no file the program opens takes its place. A closed
// output is reported as closed, a closed input is the end of the keys at
// once, a closed standard error changes nothing else.

constexpr const char* OUTPUT_CLOSED_LINE =
    "velorim : \u00E9criture impossible sur la sortie standard (elle est ferm\u00E9e)\n";

// What descriptor fd of a live process is open on.
std::string descriptor_target(pid_t pid, int fd) {
    std::error_code error;
    const std::filesystem::path link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    return std::filesystem::read_symlink(link, error).string();
}

TEST(ClosedAtStart, StandardOutputFromATerminalIsReportedAsClosed) {
    PtyOptions options;
    options.closed_descriptors = {STDOUT_FILENO};
    VelorimRun run(options);
    ASSERT_TRUE(run.session.wait_until([&] { return raw_modes(run.session.modes()); }));
    EXPECT_EQ(descriptor_target(run.session.pid(), STDOUT_FILENO), "/dev/null");
    run.session.type(" 1999\r12\r25\r2\r");
    const std::optional<ProcessEnd> end = run.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->status, EXIT_OUTPUT_LOST);
    expect_same_modes(run.session.modes(), run.session.modes_at_start());
    std::string said = OUTPUT_CLOSED_LINE;
    said.insert(said.size() - 1, "\r");  // the terminal's own output processing, given back
    EXPECT_NE(run.session.output().find(said), std::string::npos) << run.session.output();
}

TEST(ClosedAtStart, StandardInputOnATerminalEndsTheKeysAtOnce) {
    PtyOptions options;
    options.closed_descriptors = {STDIN_FILENO};
    VelorimRun run(options);
    const std::optional<ProcessEnd> end = run.session.wait_for_end(5s);
    ASSERT_TRUE(end.has_value()) << "still waiting for keys";
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->status, 0);
    EXPECT_NE(run.session.row(21).find("CHERCHEZ VOTRE JOUR"), std::string::npos) << "the banner stays";
    EXPECT_LT(run.session.cpu_time(), ENDING_CPU);
    expect_given_back(run);
}

TEST(ClosedAtStart, StandardErrorOnATerminalIsHeldAndTheDialogueGoesOn) {
    PtyOptions options;
    options.closed_descriptors = {STDERR_FILENO};
    VelorimRun run(options);
    ASSERT_TRUE(mid_entry(run));
    EXPECT_EQ(descriptor_target(run.session.pid(), STDERR_FILENO), "/dev/null");
    expect_answered_end(run, "99\r12\r25\r2\r");
}

// The same without a terminal: keys from a pipe, the screens into one.
struct ClosedPiped {
    const char* name;
    const char* redirection;  // after velorim's name
    int status;
    const char* errors;     // what standard error gets, where it is open
    const char* last_line;  // of the screens written, or nothing
};

void PrintTo(const ClosedPiped& value, std::ostream* out) { *out << value.name; }

class ClosedAtStartPiped : public ::testing::TestWithParam<ClosedPiped> {};

TEST_P(ClosedAtStartPiped, EndAsTheClosedDescriptorSays) {
    const ClosedPiped& c = GetParam();
    char directory_template[] = "/tmp/velorim-closed-XXXXXX";
    ASSERT_NE(::mkdtemp(directory_template), nullptr);
    const std::string errors_file = std::string(directory_template) + "/errors";
    const std::string command = "printf 'x1999\\n12\\n25\\n2\\n' | { timeout 10 " + VELORIM + " " +
                                c.redirection + "; echo \"=$?\" >&3; } 3>&1 2> " + errors_file;
    const PipedRun result = run_piped(command);
    const std::string errors = contents_of(errors_file);
    std::remove(errors_file.c_str());
    ::rmdir(directory_template);
    const std::size_t mark = result.output.rfind('=');
    ASSERT_NE(mark, std::string::npos) << result.output;
    EXPECT_EQ(result.output.substr(mark + 1), std::to_string(c.status) + "\n") << "124 is a hang";
    EXPECT_EQ(errors, c.errors);
    const std::string screens = result.output.substr(0, mark);
    if (*c.last_line == '\0') {
        EXPECT_EQ(screens, "");
    } else {
        EXPECT_NE(screens.find(c.last_line), std::string::npos) << screens;
    }
}

INSTANTIATE_TEST_SUITE_P(Velorim, ClosedAtStartPiped,
                         ::testing::Values(ClosedPiped{"output", ">&-", EXIT_OUTPUT_LOST, OUTPUT_CLOSED_LINE,
                                                       ""},
                                           ClosedPiped{"input", "<&-", 0, "", "CHERCHEZ VOTRE JOUR"},
                                           ClosedPiped{"error", "2>&-", 0, "", "samedi"}),
                         CaseName{});

}  // namespace
}  // namespace velorim::testing
