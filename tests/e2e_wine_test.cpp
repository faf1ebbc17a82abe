// SPDX-License-Identifier: MIT
// velorim.exe, the Windows console program, end to end under Wine. Wine's
// console, started on a pseudo-terminal, turns the terminal's bytes into key
// events with PC scan codes and draws its console on the terminal, which
// libvterm shows here: the dialogue cases of tests/dialogue/ must show their
// screens there, keys must reach the line editor as the PC keyboard gives
// them, and the console must come back as it was found. From pipes the
// program must write the very bytes that the native velorim writes.
//
// Wine keeps the terminal's signal keys (Ctrl+C, Ctrl+Z, Ctrl+\) for itself
// and does not pass a change of the terminal's size on: those are left to the
// key table's unit tests and to a real Windows.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/case_name.hpp"
#include "support/dialogue_case.hpp"
#include "support/dialogue_on_terminal.hpp"
#include "support/pty_session.hpp"
#include "support/terminal_checks.hpp"

namespace velorim::testing {
namespace {

const std::string WINE_RUN = WINE_RUN_SCRIPT;
const std::string NATIVE_PROGRAM = VELORIM_PROGRAM;
const std::string WINDOWS_COMMAND = WINE_RUN + " " + WINE_PREFIX + " " + VELORIM_WINDOWS_PROGRAM;

PtyOptions under_wine() {
    PtyOptions options;
    options.arguments = {WINE_PREFIX, VELORIM_WINDOWS_PROGRAM};
    return options;
}

// Wine's console has put the terminal into its raw mode: typed bytes become
// key events from now on, queued until the program reads them.
bool console_took_the_terminal(PtySession& session) {
    return session.wait_until([&] { return (session.modes().c_lflag & ICANON) == 0; });
}

bool modes_given_back(const PtySession& session) {
    const termios now = session.modes();
    const termios& found = session.modes_at_start();
    return now.c_iflag == found.c_iflag && now.c_oflag == found.c_oflag && now.c_lflag == found.c_lflag;
}

// ---------------------------------------------------------------------------
// The dialogue cases on the terminal.

class WineCases : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(WineCases, ShowTheirScreenAndGiveTheConsoleBack) {
    const DialogueCase& c = GetParam();
    PtySession session(WINE_RUN, under_wine());
    ASSERT_TRUE(console_took_the_terminal(session)) << ::testing::PrintToString(session.output());
    session.type(terminal_bytes(c.keys));
    if (c.waits) {
        // Wine's console moves the terminal's cursor only while it is shown:
        // a hidden one stays where the drawing left it.
        DialogueCase seen = c;
        if (c.cursor_visible == false) seen.cursor_row.reset();
        expect_waiting_on_case(session, seen);
        session.send_signal(SIGTERM);
        ASSERT_TRUE(session.wait_for_end().has_value());
        return;
    }
    expect_ended_on_case(session, c);
    // Wine's console, a process of its own, gives the terminal's modes back
    // just after the program has ended.
    session.wait_until([&] { return modes_given_back(session); });
    expect_same_modes(session.modes(), session.modes_at_start());
}

INSTANTIATE_TEST_SUITE_P(Files, WineCases, ::testing::ValuesIn(read_dialogue_cases(DIALOGUE_CASES_DIR)),
                         CaseName{});

// ---------------------------------------------------------------------------
// Keys at the year prompt, as the terminal sends them: the entry shows what
// the PC key gave (Left erases as Backspace does, a key without a character
// is stored as an empty cell, Ctrl+Enter and Tab are glyphs).

struct TypedKeys {
    const char* name;
    const char* bytes;
    const char* row;  // row 1 afterwards
    int cursor_column;
};

void PrintTo(const TypedKeys& keys, std::ostream* out) { *out << keys.name; }

// clang-format off
constexpr TypedKeys TYPED_KEYS[] = {
    {"letters_and_digits", "a1Z",           "ann\u00E9e? a1Z",    11},
    {"backspace",          "12\x7f",        "ann\u00E9e? 1",      9},
    {"left_erases",        "12\x1b[D",      "ann\u00E9e? 1",      9},
    {"f1_is_a_zero",       "1\x1bOP2",      "ann\u00E9e? 1 2",    11},
    {"f10_is_a_zero",      "\x1b[21~3",     "ann\u00E9e?  3",     10},
    {"up_is_a_zero",       "\x1b[A3",       "ann\u00E9e?  3",     10},
    {"delete_is_a_zero",   "\x1b[3~3",      "ann\u00E9e?  3",     10},
    {"alt_x_is_a_zero",    "\x1bx3",        "ann\u00E9e?  3",     10},
    {"e_acute",            "\u00E9t\u00E9", "ann\u00E9e? \u00E9t\u00E9", 11},
    {"ctrl_enter_glyph",   "\n",            "ann\u00E9e? \u25D9", 9},
    {"tab_glyph",          "\t5",           "ann\u00E9e? \u25CB5", 10},
};
// clang-format on

// velorim.exe waiting at the year prompt, the banner's key taken.
void at_year_prompt(PtySession& session) {
    ASSERT_TRUE(session.wait_for_row(21, "                            CHERCHEZ VOTRE JOUR"))
        << session.output();
    session.type(" ");
    ASSERT_TRUE(session.wait_for_row(1, "ann\u00E9e?"));
}

// The entry's row, with the cursor shown behind the typed text.
bool entry_shown(PtySession& session, const std::string& row, int column) {
    return session.wait_until([&] {
        return trimmed(session.row(1)) == row && session.screen().cursor_visible() &&
               session.screen().cursor_row() == 1 && session.screen().cursor_column() == column;
    });
}

class WineKeys : public ::testing::TestWithParam<TypedKeys> {};

TEST_P(WineKeys, ReachTheEntryAsThePcKeys) {
    const TypedKeys& keys = GetParam();
    PtySession session(WINE_RUN, under_wine());
    at_year_prompt(session);
    session.type(keys.bytes);
    EXPECT_TRUE(entry_shown(session, keys.row, keys.cursor_column))
        << "row 1 \"" << trimmed(session.row(1)) << "\", cursor " << session.screen().cursor_row() << ","
        << session.screen().cursor_column() << (session.screen().cursor_visible() ? " shown" : " hidden");
    session.send_signal(SIGTERM);
    ASSERT_TRUE(session.wait_for_end().has_value());
}

INSTANTIATE_TEST_SUITE_P(Table, WineKeys, ::testing::ValuesIn(TYPED_KEYS), CaseName{});

// Esc is a key of its own only when nothing follows it in the same read:
// typed alone, it erases the whole entry.
TEST(WineKeysAlone, EscErasesTheEntry) {
    PtySession session(WINE_RUN, under_wine());
    at_year_prompt(session);
    session.type("123");
    ASSERT_TRUE(entry_shown(session, "ann\u00E9e? 123", 11));
    session.type("\x1b");
    EXPECT_TRUE(entry_shown(session, "ann\u00E9e?", 8)) << trimmed(session.row(1));
    session.type("2000\r");
    EXPECT_TRUE(session.wait_for_row(2, "mois?"));
    session.send_signal(SIGTERM);
    ASSERT_TRUE(session.wait_for_end().has_value());
}

// ---------------------------------------------------------------------------
// One side redirected: keys from a pipe with the screen on the console, or
// keys from the console with the screens written to a pipe as plain text.

DialogueCase accepted_case() {
    return read_dialogue_case(std::string(DIALOGUE_CASES_DIR) + "/accepted_1999_12_25.case");
}

TEST(WineOneSideRedirected, KeysFromAPipeScreenOnTheConsole) {
    const DialogueCase c = accepted_case();
    PtyOptions options = under_wine();
    options.piped_input = terminal_bytes(c.keys);
    PtySession session(WINE_RUN, options);
    expect_ended_on_case(session, c);
}

TEST(WineOneSideRedirected, KeysFromTheConsoleScreensToAPipe) {
    const DialogueCase c = accepted_case();
    PtyOptions options = under_wine();
    options.piped_output = true;
    PtySession session(WINE_RUN, options);
    ASSERT_TRUE(console_took_the_terminal(session));
    session.type(terminal_bytes(c.keys));
    const std::optional<ProcessEnd> end = session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    std::vector<std::string> expected = c.screen;
    while (!expected.empty() && expected.back().empty()) expected.pop_back();
    EXPECT_EQ(last_screen(session.piped_output()), expected) << session.piped_output();
    EXPECT_EQ(session.piped_output().find('\x1b'), std::string::npos);
}

// ---------------------------------------------------------------------------
// The session alone (win_console_probe.exe): input records written into the
// console's input and a Ctrl+C control event, the keys it reads, and the
// console's modes and cursor while it runs and after it, and the screen drawn
// again after a change of the window's size.

// The rows the program left, trimmed, up to the last that is not blank.
std::vector<std::string> rows_shown(PtySession& session, int count = ROWS) {
    std::vector<std::string> rows;
    for (int r = 1; r <= count; ++r) rows.push_back(trimmed(session.row(r)));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// The file the probe writes its report into, removed at the end.
class ProbeReport {
public:
    ProbeReport() {
        const int fd = ::mkstemp(path_);
        if (fd < 0) throw std::runtime_error("no report file");
        ::close(fd);
    }
    ~ProbeReport() { ::unlink(path_); }
    ProbeReport(const ProbeReport&) = delete;
    ProbeReport& operator=(const ProbeReport&) = delete;

    // The probe's command line, under Wine.
    std::vector<std::string> arguments(const std::vector<std::string>& more = {}) const {
        std::vector<std::string> all{WINE_PREFIX, VELORIM_WINDOWS_PROBE, std::string("Z:") + path_};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    std::string lines() const {
        std::ifstream in(path_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    char path_[32] = "/tmp/velorim-probe-XXXXXX";
};

TEST(WineConsoleSession, ReadsTheConsolesEventsAndGivesItBack) {
    const ProbeReport report;
    PtyOptions options;
    options.arguments = report.arguments();
    PtySession session(WINE_RUN, options);
    const std::optional<ProcessEnd> end = session.wait_for_end();
    const std::string lines = report.lines();
    ASSERT_TRUE(end.has_value()) << lines;
    EXPECT_EQ(end->status, 0);
    // Cells, since Wine's console prints the sequences of the VT mode. A
    // repeat count of 3 gives three keys; the release, the lone Shift and the
    // size event give none; Alt's release gives the code typed with it.
    EXPECT_EQ(lines,
              "drawing cells\n"
              "processed input off\n"
              "cursor hidden\n"
              "key 97 30\nkey 97 30\nkey 97 30\n"
              "key 130 0\n"  // é, typed as Alt with keypad digits
              "key 0 133\n"  // F11
              "key 0 115\n"  // Ctrl+Left
              "key 3 46\n"   // the control event, put into the input as Ctrl+C
              "given back yes\n");
    // The screen shown, then shown whole once more after the size event.
    const std::string text = "SHOWN BY THE PROBE";
    std::size_t shown = 0;
    for (std::size_t at = session.output().find(text); at != std::string::npos;
         at = session.output().find(text, at + text.size()))
        ++shown;
    EXPECT_EQ(shown, 2U) << ::testing::PrintToString(session.output());
    EXPECT_EQ(trimmed(session.row(1)), text);
}

// Keys from a pipe, the screen on the console: Ctrl+C ends the program, as
// the system would, once the console is given back; it never runs on with
// the console's modes given back.
TEST(WineConsoleSession, EndsOnCtrlCWhenTheKeysComeFromAPipe) {
    const ProbeReport report;
    PtyOptions options;
    options.arguments = report.arguments({"interrupted"});
    options.piped_input = "";
    PtySession session(WINE_RUN, options);
    const std::optional<ProcessEnd> end = session.wait_for_end();
    ASSERT_TRUE(end.has_value()) << report.lines();
    EXPECT_EQ(report.lines(), "screen shown\n");
    // STATUS_CONTROL_C_EXIT, of which a POSIX parent sees the low byte.
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->status, 0xC000013A & 0xFF);
    EXPECT_EQ(trimmed(session.row(1)), "INTERRUPTED BY THE PROBE");
    session.wait_until([&] { return modes_given_back(session); });
    expect_same_modes(session.modes(), session.modes_at_start());
}

// The end of a window made for the program alone waits for a key (under
// Wine, whose console is the Unix terminal that stays, the program itself
// never waits: the probe calls the wait).
TEST(WineConsoleSession, HoldsItsOwnWindowOpenForAKey) {
    const ProbeReport report;
    PtyOptions options;
    options.arguments = report.arguments({"held-open"});
    PtySession session(WINE_RUN, options);
    const std::optional<ProcessEnd> end = session.wait_for_end();
    ASSERT_TRUE(end.has_value()) << report.lines();
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(report.lines(), "waiting, title says so\nkey taken\ntitle given back\n");
    EXPECT_EQ(rows_shown(session), std::vector<std::string>{"HELD OPEN BY THE PROBE"});
}

// A draw after the window's origin moved is of the whole screen there.
TEST(WineConsoleSession, DrawsTheScreenWholeWhereTheWindowMoved) {
    const ProbeReport report;
    PtyOptions options;
    options.arguments = report.arguments({"scrolled"});
    PtySession session(WINE_RUN, options);
    const std::optional<ProcessEnd> end = session.wait_for_end();
    ASSERT_TRUE(end.has_value()) << report.lines();
    EXPECT_EQ(end->status, 0);
    if (report.lines() == "window cannot move\n")
        GTEST_SKIP() << "this Wine's console does not move its window over its buffer";
    EXPECT_EQ(report.lines(), "row 1 at the new origin drawn whole\n");
}

// ---------------------------------------------------------------------------
// The program's own words on the console: as the console's text, whatever
// its code page (Wine's is 437), so the accents show as accents.

PtyOptions under_wine_with(std::vector<std::string> arguments) {
    PtyOptions options = under_wine();
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    return options;
}

bool shows_row(const std::vector<std::string>& rows, std::string_view row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

TEST(WineOwnWords, HelpOnTheConsoleIsTheWindowsUsageInItsOwnLetters) {
    PtyOptions options = under_wine_with({"--help"});
    options.rows = 50;  // the usage is longer than 25 rows
    PtySession session(WINE_RUN, options);
    const std::optional<ProcessEnd> end = session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    const std::vector<std::string> rows = rows_shown(session, options.rows);
    EXPECT_TRUE(shows_row(rows, "  Entr\u00E9e                 termine la saisie"))
        << ::testing::PrintToString(rows);
    EXPECT_TRUE(shows_row(rows, "  \u00C9chap                  efface toute la saisie"));
    EXPECT_TRUE(shows_row(rows, "\u00C9tat de sortie :"));
    EXPECT_EQ(session.output().find("\u00C3"), std::string::npos) << "UTF-8 read as code page 437";
    EXPECT_EQ(session.output().find("man 6"), std::string::npos);
    EXPECT_EQ(session.output().find("signal"), std::string::npos);
}

// Through a pipe the words are the UTF-8 bytes themselves.
TEST(WineOwnWords, HelpThroughAPipeIsUtf8) {
    const PipedRun run = run_piped(WINDOWS_COMMAND + " --help < /dev/null");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.rfind("Usage : velorim.exe [ANN\u00C9E MOIS JOUR] | -h | -V\n", 0), 0U)
        << run.output;
    EXPECT_NE(run.output.find("\n\u00C9tat de sortie :\n"), std::string::npos);
    EXPECT_EQ(run.output.find('\r'), std::string::npos);
}

TEST(WineOwnWords, VersionOnTheConsole) {
    PtySession session(WINE_RUN, under_wine_with({"--version"}));
    const std::optional<ProcessEnd> end = session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(rows_shown(session), std::vector<std::string>{"velorim " VELORIM_EXPECTED_VERSION});
}

// The rows shown, as one text: a line longer than a row would wrap.
std::string text_shown(PtySession& session) {
    std::string text;
    for (const std::string& row : rows_shown(session)) text += row;
    return text;
}

const std::string OUTPUT_LOST_TO_A_FULL_DISK =
    "velorim : \u00E9criture impossible sur la sortie standard (disque plein)";

// Standard output a full device, standard error the console: the status of
// a lost output, and its line on the console with its accents.
void expect_output_lost_said_on_the_console(PtyOptions options) {
    options.output_file = "/dev/full";
    PtySession session(WINE_RUN, options);
    const std::optional<ProcessEnd> end = session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 74);
    EXPECT_EQ(text_shown(session), OUTPUT_LOST_TO_A_FULL_DISK);
}

// The usage that cannot be written.
TEST(WineOwnWords, AnErrorLineOnTheConsole) {
    expect_output_lost_said_on_the_console(under_wine_with({"--help"}));
}

// ---------------------------------------------------------------------------
// README.txt's examples, as written, in Wine's cmd, in a folder that holds
// velorim.exe and the key file that the README's PowerShell line makes.

const std::string README_PROMPT = "    C:\\velorim> ";
const std::string README_POWERSHELL_PROMPT = "    PS C:\\velorim> ";

std::vector<std::string> readme_lines() {
    std::ifstream in(VELORIM_WINDOWS_README);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What follows the prompt on each example line that starts with it.
std::vector<std::string> examples_after(const std::string& prompt) {
    std::vector<std::string> commands;
    for (const std::string& line : readme_lines())
        if (line.starts_with(prompt)) commands.push_back(line.substr(prompt.size()));
    return commands;
}

// The file that `Set-Content touches.txt VALUES` writes: each value ("" for
// an empty one) on a line of its own, each line ended by CR LF.
std::string key_file_of(const std::string& set_content) {
    const std::string start = "Set-Content touches.txt ";
    if (!set_content.starts_with(start)) throw std::invalid_argument(set_content);
    std::string file;
    std::istringstream values(set_content.substr(start.size()));
    for (std::string value; std::getline(values, value, ',');) {
        value.erase(0, value.find_first_not_of(' '));
        if (value == "\"\"") value.clear();
        file += value + "\r\n";
    }
    return file;
}

class ReadmeFolder {
public:
    ReadmeFolder() {
        if (::mkdtemp(path_) == nullptr) throw std::runtime_error("no folder");
        std::ifstream exe(VELORIM_WINDOWS_PROGRAM, std::ios::binary);
        std::ofstream(file("velorim.exe"), std::ios::binary) << exe.rdbuf();
        const std::vector<std::string> makers = examples_after(README_POWERSHELL_PROMPT + "Set-Content");
        if (makers.size() != 1) throw std::runtime_error("README.txt makes no key file");
        std::ofstream(file("touches.txt"), std::ios::binary) << key_file_of("Set-Content" + makers.front());
    }
    ~ReadmeFolder() { std::filesystem::remove_all(path_); }
    ReadmeFolder(const ReadmeFolder&) = delete;
    ReadmeFolder& operator=(const ReadmeFolder&) = delete;

    std::string file(const std::string& name) const { return std::string(path_) + "/" + name; }
    // The command as cmd runs it in this folder.
    std::vector<std::string> in_cmd(const std::string& command) const {
        std::string windows_path = "Z:" + std::string(path_);
        std::replace(windows_path.begin(), windows_path.end(), '/', '\\');
        return {WINE_PREFIX, "cmd", "/c", "cd /d " + windows_path + " && " + command};
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    char path_[32] = "/tmp/velorim-readme-XXXXXX";
};

// The examples that write the screens into ecrans.txt: cmd's own, and the
// one that PowerShell hands to cmd. Each file holds the native program's bytes
// for the same keys, and the answer.
TEST(WineReadme, ExamplesIntoAFileWriteTheNativeBytes) {
    std::vector<std::string> commands;
    for (const std::string& command : examples_after(README_PROMPT))
        if (command.find("> ecrans.txt") != std::string::npos) commands.push_back(command);
    for (const std::string& command : examples_after(README_POWERSHELL_PROMPT + "cmd /c \""))
        commands.push_back(command.substr(0, command.rfind('"')));
    ASSERT_EQ(commands.size(), 2U);
    for (const std::string& command : commands) {
        const ReadmeFolder folder;
        const PipedRun native = run_piped(NATIVE_PROGRAM + " < " + folder.file("touches.txt"));
        ASSERT_FALSE(native.output.empty());
        PtyOptions options;
        options.arguments = folder.in_cmd(command);
        PtySession session(WINE_RUN, options);
        const std::optional<ProcessEnd> end = session.wait_for_end();
        ASSERT_TRUE(end.has_value()) << command;
        EXPECT_EQ(end->status, 0) << command;
        EXPECT_EQ(folder.read("ecrans.txt"), native.output) << command;
        std::vector<std::string> answer = accepted_case().screen;
        while (!answer.empty() && answer.back().empty()) answer.pop_back();
        EXPECT_EQ(last_screen(folder.read("ecrans.txt")), answer) << command;
    }
}

// The example that shows the screen on the console: the case's last screen.
TEST(WineReadme, ExampleOnTheConsoleShowsTheAnswer) {
    std::vector<std::string> commands;
    for (const std::string& command : examples_after(README_PROMPT))
        if (command.find('>') == std::string::npos) commands.push_back(command);
    ASSERT_EQ(commands.size(), 1U);
    const ReadmeFolder folder;
    PtyOptions options;
    options.arguments = folder.in_cmd(commands.front());
    PtySession session(WINE_RUN, options);
    const std::optional<ProcessEnd> end = session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, 0);
    expect_rows(session, expected_rows(accepted_case()));
}

// ---------------------------------------------------------------------------
// The cells path on a console larger than the screen that already holds
// text: a file typed in a 120 × 40 console, then velorim.exe started in it.
// The whole window is blanked on the first draw, so nothing of the file
// stays right of column 80 or below row 25.

constexpr int OLD_ROWS = 40;
constexpr int OLD_COLUMNS = 120;

// A row of the file: as wide as the console lets a line be without wrapping.
std::string old_row() { return std::string(OLD_COLUMNS - 4, 'o') + "END"; }

std::string old_console_file() {
    std::string file;
    for (int r = 0; r < OLD_ROWS; ++r) file += old_row() + "\r\n";
    return file;
}

// Every row of the window as the screen's rows show it, and blank beyond.
bool window_shows(PtySession& session, const std::vector<std::string>& screen) {
    for (int r = 1; r <= OLD_ROWS; ++r) {
        const std::string expected =
            r <= static_cast<int>(screen.size()) ? screen[static_cast<std::size_t>(r - 1)] : "";
        if (trimmed(session.row(r)) != expected) return false;
    }
    return true;
}

std::string rows_of(PtySession& session) {
    std::string rows;
    for (int r = 1; r <= OLD_ROWS; ++r) rows += std::to_string(r) + " |" + trimmed(session.row(r)) + "|\n";
    return rows;
}

TEST(WineOldConsole, IsBlankedWholeOnTheFirstDraw) {
    char folder[] = "/tmp/velorim-old-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/old.txt";
    std::ofstream(file, std::ios::binary) << old_console_file();
    std::string windows_file = "Z:" + file;
    std::replace(windows_file.begin(), windows_file.end(), '/', '\\');
    std::string windows_program = "Z:" + std::string(VELORIM_WINDOWS_PROGRAM);
    std::replace(windows_program.begin(), windows_program.end(), '/', '\\');

    PtyOptions options;
    options.rows = OLD_ROWS;
    options.columns = OLD_COLUMNS;
    options.arguments = {WINE_PREFIX, "cmd", "/c", "type " + windows_file + " & " + windows_program};
    PtySession session(WINE_RUN, options);
    const DialogueCase banner = read_dialogue_case(std::string(DIALOGUE_CASES_DIR) + "/banner.case");
    const bool banner_shown = session.wait_until([&] { return window_shows(session, banner.screen); });
    EXPECT_TRUE(banner_shown) << rows_of(session);
    if (banner_shown && console_took_the_terminal(session)) {
        const DialogueCase c = accepted_case();
        session.type(terminal_bytes(c.keys));
        EXPECT_TRUE(session.wait_until([&] { return window_shows(session, c.screen); })) << rows_of(session);
    } else {
        session.send_signal(SIGTERM);
    }
    const std::optional<ProcessEnd> end = session.wait_for_end();
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(end.has_value());
    if (banner_shown) {
        EXPECT_EQ(end->status, 0);
    }
}

// ---------------------------------------------------------------------------
// From pipes: plain text, the same bytes and exit status as the native
// program (the README's session, the error reports, the end of the input,
// line feeds and CR LF as Enter, the editing keys).

struct PipedKeys {
    const char* name;
    const char* keys;
};

void PrintTo(const PipedKeys& keys, std::ostream* out) { *out << keys.name; }

constexpr PipedKeys PIPED_KEYS[] = {
    {"readme_session", " 1999\r12\r25\r2\r"},
    {"error_at_the_year", "x-1E40\r"},
    {"error_at_the_month", "x1999\r1E40\r"},
    {"error_at_the_choice", "x2037\r1E39\r"},
    {"input_ends", "x1999\r12\r"},
    {"line_feeds", "x2023\n6\n15\n2\n"},
    {"cr_lf", "x1880\r\n1\r\n1\r\n2\r\n"},
    {"backspace_and_esc",
     "xabc\b\b\b1999\x1b"
     "2000\r1\r1\r2\r"},
    {"refusal_and_reminder", "x2037\r3\r1\r2036\r12\r31\r2\r"},
    {"no_input", ""},
};

class WinePlainText : public ::testing::TestWithParam<PipedKeys> {};

TEST_P(WinePlainText, IsTheNativeProgramsBytes) {
    const std::string keys = "printf '" + printf_format(GetParam().keys) + "' | ";
    const PipedRun native = run_piped(keys + NATIVE_PROGRAM);
    const PipedRun windows = run_piped(keys + WINDOWS_COMMAND);
    EXPECT_EQ(windows.status, native.status);
    EXPECT_EQ(windows.output, native.output);
    EXPECT_FALSE(native.output.empty());
}

// A standard output that takes no bytes (a full device) ends both programs
// with the status of a lost output.
TEST(WinePlainOutput, ThatCannotBeWrittenEndsWithStatus74) {
    const std::string keys = "printf ' 1999\\r12\\r25\\r2\\r' | ";
    EXPECT_EQ(run_piped(keys + NATIVE_PROGRAM + " > /dev/full").status, 74);
    EXPECT_EQ(run_piped(keys + WINDOWS_COMMAND + " > /dev/full").status, 74);
}

// And both say why on standard error, in the same words: into a pipe as
// UTF-8, on the console in its own letters.
TEST(WinePlainOutput, ThatCannotBeWrittenIsSaidAsOnPosix) {
    const std::string keys = "printf ' 1999\\r12\\r25\\r2\\r' | ";
    const PipedRun native = run_piped(keys + NATIVE_PROGRAM + " 2>&1 > /dev/full");
    const PipedRun windows = run_piped(keys + WINDOWS_COMMAND + " 2>&1 > /dev/full");
    EXPECT_EQ(native.output, OUTPUT_LOST_TO_A_FULL_DISK + "\n");
    EXPECT_EQ(windows.output, native.output);
    EXPECT_EQ(windows.status, 74);

    PtyOptions options = under_wine();
    options.piped_input = " 1999\r12\r25\r2\r";
    expect_output_lost_said_on_the_console(options);
}

INSTANTIATE_TEST_SUITE_P(Sessions, WinePlainText, ::testing::ValuesIn(PIPED_KEYS), CaseName{});

// The command lines that both programs answer alike, without the console:
// the same bytes on standard output and standard error (both into the pipe
// here), and the same status.
struct Arguments {
    const char* name;
    const char* arguments;
};

void PrintTo(const Arguments& arguments, std::ostream* out) { *out << arguments.name; }

constexpr Arguments ARGUMENTS[] = {
    {"date", "1999 12 25"},     {"radix", "'&H7CF' 12 25"},   {"year_refused", "2037 1 1"},
    {"no_day", "1999 12 40"},   {"too_large", "1999 1 1E40"}, {"unknown_option", "--foo"},
    {"two_numbers", "1999 12"}, {"valued", "--help=x"},
};

class WineCommandLine : public ::testing::TestWithParam<Arguments> {};

TEST_P(WineCommandLine, IsAnsweredAsByTheNativeProgram) {
    const std::string line = std::string(" ") + GetParam().arguments + " </dev/null 2>&1";
    const PipedRun native = run_piped(NATIVE_PROGRAM + line);
    PipedRun windows = run_piped(WINDOWS_COMMAND + line);
    EXPECT_EQ(windows.status, native.status);
    // Only the usage line names the program as its platform knows it.
    const std::string exe = "velorim.exe [";
    if (const std::size_t at = windows.output.find(exe); at != std::string::npos)
        windows.output.replace(at, exe.size(), "velorim [-t] [");
    EXPECT_EQ(windows.output, native.output);
}

// -t is no option of velorim.exe.
TEST(WineCommandLineAlone, HasNoTeletype) {
    EXPECT_EQ(run_piped(WINDOWS_COMMAND + " -t </dev/null 2>/dev/null").status, 64);
}

INSTANTIATE_TEST_SUITE_P(Table, WineCommandLine, ::testing::ValuesIn(ARGUMENTS), CaseName{});

}  // namespace
}  // namespace velorim::testing
