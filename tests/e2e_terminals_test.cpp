// SPDX-License-Identifier: MIT
// velorim end to end on terminals of every kind: the keypad as tmux and
// screen send it, a terminal left in odd modes by an earlier program,
// windows with fewer rows than the screen, a terminal that can only print
// (TERM=dumb) or is only printed on (--teletype), a Latin-1 terminal, and
// the 8-bit sets whose conversions the C library loads at run time.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/case_name.hpp"
#include "support/output_audit.hpp"
#include "support/velorim_run.hpp"

namespace velorim::testing {
namespace {

// Keys as the emulated terminal sends them in the keypad mode the program set:
// in numeric mode libvterm, like tmux, sends LF for keypad Enter.
void press(VelorimRun& run, const std::vector<KeypadKey>& keys) {
    for (const KeypadKey key : keys) run.session.type(run.session.screen().press_keypad(key));
}

TEST(Keypad, EnterEndsTheEntryAndTheOtherKeysGiveTheirCharacters) {
    VelorimRun run;
    ASSERT_TRUE(run.at_year_prompt());
    press(run, {KeypadKey::plus, KeypadKey::minus, KeypadKey::multiply, KeypadKey::divide, KeypadKey::period,
                KeypadKey::digit_0});
    ASSERT_TRUE(run.session.wait_for_row(1, "ann\u00E9e? +-*/.0"));
    run.session.type("\x1b");
    ASSERT_TRUE(run.cursor_at(1, 8));
    press(run,
          {KeypadKey::digit_1, KeypadKey::digit_9, KeypadKey::digit_9, KeypadKey::digit_9, KeypadKey::enter});
    EXPECT_TRUE(run.session.wait_for_row(2, "mois?"));
    EXPECT_EQ(trimmed(run.session.row(1)), "ann\u00E9e? 1999");
}

// alacritty sends a line feed for keypad Enter, in both keypad modes: there
// a line feed ends the entry. Elsewhere it is Ctrl+Enter, a character (◙).
TEST(Keypad, ALineFeedIsEnterOnAlacritty) {
    PtyOptions options;
    options.environment = {"TERM=alacritty"};
    VelorimRun run(options);
    ASSERT_TRUE(run.at_year_prompt());
    run.session.type("1999\n12\n25\n");
    ASSERT_TRUE(run.session.wait_for_row(4, "samedi")) << run.session.row(1);
    EXPECT_TRUE(run.shows({"ann\u00E9e? 1999", "mois? 12", "jour? 25", "samedi"}));
    run.session.type("2\n");
    const auto end = run.session.wait_for_end();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0);
}

TEST(Keypad, ALineFeedIsACharacterElsewhere) {
    VelorimRun run;
    ASSERT_TRUE(run.at_year_prompt());
    run.session.type("1999\n");
    EXPECT_TRUE(run.session.wait_for_row(1, "ann\u00E9e? 1999\u25D9")) << run.session.row(1);
}

struct LeftModes {
    const char* name;
    std::string bytes;  // what an earlier program left the terminal with
};

class LeftInModes : public ::testing::TestWithParam<LeftModes> {};

// The screens are drawn right whatever was left set, and at the end the
// terminal replaces (not inserts), writes ASCII with G0 and no attributes.
TEST_P(LeftInModes, ScreensShowRightAndTheEndLeavesThemAsExpected) {
    VelorimRun run;
    run.session.screen().feed(GetParam().bytes);
    ASSERT_TRUE(run.at_year_prompt());
    run.session.type("1234");
    ASSERT_TRUE(run.session.wait_for_row(1, "ann\u00E9e? 1234"));
    ASSERT_TRUE(run.erase_entry());
    run.session.type("1999\r12\r25\r");
    ASSERT_TRUE(run.session.wait_for_row(4, "samedi"));
    EXPECT_TRUE(run.shows({"ann\u00E9e? 1999", "mois? 12", "jour? 25", "samedi"}));
    EXPECT_TRUE(run.session.screen().all_plain_attributes());
    EXPECT_TRUE(run.session.screen().all_default_colours());
    run.session.type("2\r");
    const auto end = run.session.wait_for_end();
    ASSERT_TRUE(end && end->exited);
    // What the user's shell writes next: "abc", then "X" over its "a".
    run.session.screen().feed("\r\n\x1b[2Kabc\rX");
    EXPECT_EQ(trimmed(run.session.row(run.session.screen().cursor_row())), "Xbc");
    EXPECT_TRUE(run.session.screen().all_plain_attributes());
}

INSTANTIATE_TEST_SUITE_P(
    Earlier, LeftInModes,
    ::testing::Values(LeftModes{"insert", "\x1b[4h"}, LeftModes{"origin_with_margins", "\x1b[5;20r\x1b[?6h"},
                      LeftModes{"shifted_out_to_line_drawing", "\x1b)0\x0e"},
                      LeftModes{"line_drawing_in_g0", "\x1b(0"}, LeftModes{"attributes", "\x1b[1;4;7;31;42m"},
                      LeftModes{"all_at_once", "\x1b[4h\x1b[5;20r\x1b[?6h\x1b)0\x0e\x1b[1;7;31m"}),
    CaseName{});

// ---------------------------------------------------------------------------
// A window with fewer rows than the screen shows the cursor's row last, and
// the rows above it: the question being answered and what is typed stay on
// view, and the shell's prompt comes on a clean line at the end.

const std::string CHOICE_ROW = "OUI (1) , NON (2) ?";

struct WindowSize {
    int columns;
    int rows;
};

void PrintTo(const WindowSize& size, std::ostream* out) { *out << size.columns << 'x' << size.rows; }

std::string window_name(const ::testing::TestParamInfo<WindowSize>& info) {
    return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
}

VelorimRun& started_in(VelorimRun& run) {
    run.session.wait_until([&] {
        for (int r = 1; r <= run.session.screen().rows(); ++r)
            if (run.session.row(r).find("CHERCHEZ VOTRE JOUR") != std::string::npos) return true;
        return false;
    });
    return run;
}

// The row the cursor stands on, trailing blanks cut.
std::string cursor_row_text(VelorimRun& run) {
    return trimmed(run.session.row(run.session.screen().cursor_row()));
}

// The cursor on the choice's row, after its prompt and `typed`.
bool at_choice(VelorimRun& run, const std::string& typed = "") {
    const std::string row = CHOICE_ROW + (typed.empty() ? "" : " " + typed);
    const int column = static_cast<int>(CHOICE_ROW.size()) + 2 + static_cast<int>(typed.size());
    return run.session.wait_until(
        [&] { return cursor_row_text(run) == row && run.session.screen().cursor_column() == column; });
}

// After the end the cursor is at the start of an empty row with nothing below
// it: where the shell writes its prompt.
void expect_clean_line_for_the_prompt(VelorimRun& run) {
    const VTermScreen& screen = run.session.screen();
    EXPECT_EQ(screen.cursor_column(), 1);
    for (int r = screen.cursor_row(); r <= screen.rows(); ++r)
        EXPECT_EQ(trimmed(run.session.row(r)), "") << r;
}

// The program ended on the choice 2, which stays on view above that line.
void expect_ended_below_the_choice(VelorimRun& run) {
    const auto end = run.session.wait_for_end();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(trimmed(run.session.row(run.session.screen().cursor_row() - 1)), CHOICE_ROW + " 2");
    expect_clean_line_for_the_prompt(run);
}

class SmallWindow : public ::testing::TestWithParam<WindowSize> {
protected:
    VelorimRun run{[] {
        PtyOptions options;
        options.columns = GetParam().columns;
        options.rows = GetParam().rows;
        return options;
    }()};
};

TEST_P(SmallWindow, ShowsTheAnswerTheClosingQuestionAndTheTypedChoice) {
    ASSERT_TRUE(started_in(run).session.wait_until([&] { return run.session.screen().cursor_row() > 1; }));
    run.session.type(" ");
    ASSERT_TRUE(run.session.wait_for_row(1, "ann\u00E9e?"));
    run.session.type("1999\r12\r25\r");
    ASSERT_TRUE(at_choice(run)) << cursor_row_text(run);
    // The closing question's row 10 is the window's last, or fits.
    const int last = std::min(10, GetParam().rows);
    EXPECT_EQ(run.session.screen().cursor_row(), last);
    EXPECT_EQ(trimmed(run.session.row(last - 2)), "Voulez vous trouver un autre jour?");
    EXPECT_EQ(trimmed(run.session.row(last - 6)), "samedi");
    run.session.type("2");
    ASSERT_TRUE(at_choice(run, "2"));
    run.session.type("\r");
    expect_ended_below_the_choice(run);
}

// A wrong choice typed and refused: the reminder, then the prompt again.
bool refused(VelorimRun& run, const std::string& key) {
    run.session.type(key);
    if (!at_choice(run, key)) return false;
    run.session.type("\r");
    return at_choice(run) && trimmed(run.session.row(run.session.screen().cursor_row() - 1)) ==
                                 " J' attend votre choix 1 ou 2 ?";
}

// Seven refused choices take the dialogue below row 20, and then the window
// scrolls: the last prompt and the key typed on it are on view.
TEST_P(SmallWindow, FollowsRefusedChoicesAndTheScroll) {
    ASSERT_TRUE(started_in(run).session.wait_until([&] { return run.session.screen().cursor_row() > 1; }));
    run.session.type(" 1999\r12\r25\r");
    ASSERT_TRUE(at_choice(run));
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(refused(run, "3")) << i << ": " << cursor_row_text(run);
    EXPECT_EQ(run.session.screen().cursor_row(), GetParam().rows);
    run.session.type("3");
    ASSERT_TRUE(at_choice(run, "3"));
    run.session.type("\b2\r");
    expect_ended_below_the_choice(run);
}

INSTANTIATE_TEST_SUITE_P(Windows, SmallWindow, ::testing::Values(WindowSize{60, 8}, WindowSize{72, 20}),
                         window_name);

// At 80 x 24 every screen is the 80 x 25 one less its row 25, which the
// dialogue never writes on: the same keys show the same rows, with the
// cursor in the same place, to the end.
TEST(WindowOf24Rows, ShowsWhatTheScreenOf25RowsShows) {
    PtyOptions options;
    options.rows = 24;
    VelorimRun small(options);
    VelorimRun full;
    for (VelorimRun* run : {&small, &full}) ASSERT_TRUE(run->banner_shown());
    // Each step is typed on both; once the 25-row one shows its end, the
    // 24-row one must come to the same screen.
    const auto same = [&] {
        return shown_rows(small.session, 24) == shown_rows(full.session, 24) &&
               small.session.screen().cursor_row() == full.session.screen().cursor_row() &&
               small.session.screen().cursor_column() == full.session.screen().cursor_column();
    };
    const auto step = [&](const std::string& keys, const std::function<bool(VelorimRun&)>& done) {
        for (VelorimRun* run : {&small, &full}) run->session.type(keys);
        ASSERT_TRUE(done(full)) << ::testing::PrintToString(keys);
        EXPECT_TRUE(small.session.wait_until(same)) << ::testing::PrintToString(keys);
    };
    const auto at_year = [](VelorimRun& run) {
        return run.session.wait_for_row(1, "ann\u00E9e?") && run.cursor_at(1, 8);
    };
    step(" ", at_year);
    step("1999\r12\r25\r", [](VelorimRun& run) { return at_choice(run); });
    for (int i = 0; i < 8; ++i) {
        step("3", [](VelorimRun& run) { return at_choice(run, "3"); });
        step("\r", [](VelorimRun& run) { return at_choice(run); });
    }
    EXPECT_GT(full.session.screen().lines_scrolled_off(), 0);
    step("1\r", at_year);
    step("2037\r", [](VelorimRun& run) { return at_choice(run); });
    for (VelorimRun* run : {&small, &full}) run->session.type("2\r");
    for (VelorimRun* run : {&small, &full}) ASSERT_TRUE(run->session.wait_for_end());
    EXPECT_EQ(shown_rows(small.session, 24), shown_rows(full.session, 24));
    EXPECT_EQ(trimmed(full.session.row(25)), "");
    expect_clean_line_for_the_prompt(small);
}

// A teletype on a terminal, asked by TERM=dumb or by the option on a terminal
// that could draw: the banner and the prompt are printed before any key, the
// keys are echoed, an erase is BS SP BS, and nothing else than text, BS, LF
// and FF is ever written.
struct TeletypeAsked {
    const char* name;
    const char* term;
    std::vector<std::string> arguments;
};

void PrintTo(const TeletypeAsked& asked, std::ostream* out) { *out << asked.name; }

class Teletype : public ::testing::TestWithParam<TeletypeAsked> {};

TEST_P(Teletype, PrintsThePromptWhileItWaitsAndEchoesTheKeys) {
    PtyOptions options;
    options.environment = {std::string("TERM=") + GetParam().term};
    options.arguments = GetParam().arguments;
    VelorimRun run(options);
    // The terminal's output processing (ONLCR) puts a CR before each LF.
    std::string out;
    const auto ends_with = [&](std::string_view tail) {
        out = run.session.output();
        std::erase(out, '\r');
        return out.size() >= tail.size() && out.compare(out.size() - tail.size(), tail.size(), tail) == 0;
    };
    ASSERT_TRUE(run.session.wait_until([&] { return ends_with("CHERCHEZ VOTRE JOUR \n"); }));
    run.session.type(" ");
    ASSERT_TRUE(run.session.wait_until([&] { return ends_with("\f\nann\u00E9e? "); })) << out;
    run.session.type("19");
    ASSERT_TRUE(run.session.wait_until([&] { return ends_with("ann\u00E9e? 19"); }));
    run.session.type("\x7f");
    ASSERT_TRUE(run.session.wait_until([&] { return ends_with("19\b \b"); }));
    run.session.type("999\r12\r25\r");
    ASSERT_TRUE(run.session.wait_until([&] { return ends_with("OUI (1) , NON (2) ? "); }));
    run.session.type("2\r");
    const auto end = run.session.wait_for_end();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0);
    ends_with("");
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "no control sequence on a teletype";
    EXPECT_NE(out.find("ann\u00E9e? 19\b \b999\nmois? 12\njour? 25\nsamedi\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Asked, Teletype,
                         ::testing::Values(TeletypeAsked{"term_dumb", "dumb", {}},
                                           TeletypeAsked{"long_option", "xterm-256color", {"--teletype"}},
                                           TeletypeAsked{"short_option", "xterm-256color", {"-t"}}),
                         CaseName{});

// A French Latin-1 locale, built into a directory of the test's own (no
// locale needs installing on the system).
class Latin1Locale : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        directory_ =
            std::filesystem::temp_directory_path() / ("velorim-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory_);
        const std::string command =
            "localedef -i fr_FR -f ISO-8859-1 " + (directory_ / "fr_FR.ISO-8859-1").string() + " 2>&1";
        built_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(directory_); }
    void SetUp() override {
        if (!built_)
            GTEST_SKIP() << "localedef could not build fr_FR.ISO-8859-1 (Debian: the locales package)";
    }
    static PtyOptions latin1_terminal() {
        PtyOptions options;
        // LANG names UTF-8, LC_ALL the Latin-1 locale: LC_ALL is the one taken.
        options.environment = {"TERM=xterm-256color", "LOCPATH=" + directory_.string(), "LANG=C.UTF-8",
                               "LC_ALL=fr_FR.ISO-8859-1"};
        options.charset = TerminalCharset::latin1;
        return options;
    }

    static inline std::filesystem::path directory_;
    static inline bool built_ = false;
};

TEST_F(Latin1Locale, ShowsTheScreensRightOnALatin1Terminal) {
    VelorimRun run(latin1_terminal());
    ASSERT_TRUE(run.at_year_prompt()) << "année? on row 1";
    // é typed as Latin-1 is the entry's é; ╝ has no byte there and shows as ?
    // (code BCh through Alt and the keypad is what the PC would give).
    run.session.type("\xE9");
    EXPECT_TRUE(run.session.wait_for_row(1, "ann\u00E9e? \u00E9"));
    run.session.type("\x1b");
    ASSERT_TRUE(run.cursor_at(1, 8));
    ASSERT_TRUE(run.answer_a_question());
    EXPECT_TRUE(run.shows({"ann\u00E9e? 1999", "mois? 12", "jour? 25", "samedi"}));
    run.session.type("2\r");
    ASSERT_TRUE(run.session.wait_for_end());
}

// Every byte a Latin-1 terminal can send, at the prompt: what is echoed is
// Latin-1 and never a C1 control, so the terminal (libvterm with UTF-8 off
// beside the screen) sees no sequence it did not get from the program's own.
// The year prompt shows as shown_prompt.
void expect_no_c1_written(const PtyOptions& options, std::string_view shown_prompt = "ann\u00E9e?") {
    VelorimRun run(options);
    ASSERT_TRUE(run.banner_shown());
    run.session.type(" ");
    ASSERT_TRUE(run.session.wait_for_row(1, shown_prompt) && run.cursor_at(1, 8)) << run.session.row(1);
    std::string typed;
    for (int byte = 0x80; byte <= 0xFF; ++byte) typed += static_cast<char>(byte);
    typed +=
        "\x9d"
        "0;PWNED\x9c\x9b"
        "6n";
    run.session.type(typed);
    ASSERT_TRUE(run.session.wait_until([&] { return run.session.screen().cursor_row() == 2; }));
    ASSERT_TRUE(run.erase_entry());
    run.session.type("2036\r");
    ASSERT_TRUE(run.session.wait_for_row(2, "mois?"));
    for (const char c : run.session.output()) {
        const auto byte = static_cast<unsigned char>(c);
        ASSERT_FALSE(byte >= 0x80 && byte < 0xA0) << "byte " << int(byte) << " written";
    }
    EXPECT_EQ(terminal_state_changes(run.session.screen()), "");
}

TEST_F(Latin1Locale, NeverWritesAByteFrom80hTo9Fh) { expect_no_c1_written(latin1_terminal()); }

// A locale that is not installed, on a Latin-1 terminal: the set its name
// says (é at E9h), or, where the name says none or one that iconv does not
// know, ASCII alone ("?" for é); never UTF-8, whose bytes 80h to 9Fh the
// terminal would take for controls.
struct MissingLocale {
    const char* name;
    const char* year_prompt;   // as written
    const char* shown_prompt;  // as the Latin-1 terminal shows it
};

void PrintTo(const MissingLocale& value, std::ostream* out) { *out << value.name; }

class MissingLocales : public ::testing::TestWithParam<MissingLocale> {
protected:
    PtyOptions options() const {
        PtyOptions options;
        // LOCPATH names a directory with no locale in it.
        options.environment = {"TERM=xterm-256color", "LOCPATH=" + std::string(EMPTY_DIRECTORY),
                               std::string("LC_ALL=") + GetParam().name};
        options.charset = TerminalCharset::latin1;
        return options;
    }
    static constexpr const char* EMPTY_DIRECTORY = "/nonexistent/velorim-no-locales";
};

TEST_P(MissingLocales, NeverWriteAByteFrom80hTo9Fh) {
    expect_no_c1_written(options(), GetParam().shown_prompt);
}

TEST_P(MissingLocales, PromptInTheSetTheNameSays) {
    VelorimRun run(options());
    ASSERT_TRUE(run.banner_shown());
    run.session.type(" ");
    EXPECT_TRUE(run.session.wait_for_row(1, GetParam().shown_prompt)) << run.session.row(1);
    EXPECT_NE(run.session.output().find(GetParam().year_prompt), std::string::npos)
        << ::testing::PrintToString(run.session.output());
}

INSTANTIATE_TEST_SUITE_P(Velorim, MissingLocales,
                         ::testing::Values(MissingLocale{"de_DE.ISO-8859-1",
                                                         "ann\xE9"
                                                         "e?",
                                                         "ann\u00E9e?"},
                                           MissingLocale{"de_DE", "ann?e?", "ann?e?"},
                                           MissingLocale{"fr_FR.US-ASCII", "ann?e?", "ann?e?"},
                                           MissingLocale{"en_US.ANSI_X3.4-1968", "ann?e?", "ann?e?"},
                                           MissingLocale{"de_DE.NO-SUCH-SET", "ann?e?", "ann?e?"}),
                         [](const auto& test) {
                             std::string name = test.param.name;
                             for (char& c : name)
                                 if (c == '-' || c == '.') c = '_';
                             return name;
                         });

// A locale of an 8-bit set: its glyph of code 82h (é) as the year prompt
// shows it, and a byte typed in the set that is echoed as it came (its code
// page 437 code found through the set both ways).
struct EightBitLocale {
    const char* source;   // localedef -i
    const char* charmap;  // localedef -f
    const char* codeset;  // as the locale's name spells it
    const char* year_prompt;
    const char* typed;
};

class EightBitLocales : public ::testing::TestWithParam<EightBitLocale> {
protected:
    void SetUp() override {
        std::filesystem::create_directories(directory_);
        name_ = std::string(GetParam().source) + "." + GetParam().codeset;
        const std::string command = std::string("localedef -i ") + GetParam().source + " -f " +
                                    GetParam().charmap + " " + (directory_ / name_).string() + " 2>&1";
        if (std::system(command.c_str()) != 0)
            GTEST_SKIP() << "localedef could not build " << name_ << " (Debian: the locales package)";
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    const std::filesystem::path directory_ =
        std::filesystem::temp_directory_path() / ("velorim-locale-" + std::to_string(::getpid()));
    std::string name_;
};

// The program as it is linked for users (with a static C library too, whose
// iconv loads the set's module at run time) writes the set and reads it.
TEST_P(EightBitLocales, PromptsAndEchoesInTheLocalesSet) {
    PtyOptions options;
    options.environment = {"TERM=xterm-256color", "LOCPATH=" + directory_.string(), "LC_ALL=" + name_};
    options.charset = TerminalCharset::latin1;
    VelorimRun run(options);
    ASSERT_TRUE(run.banner_shown());
    run.session.type(" ");
    const std::string prompt = GetParam().year_prompt;
    std::size_t at = std::string::npos;
    ASSERT_TRUE(run.session.wait_until([&] {
        return (at = run.session.output().find(prompt)) != std::string::npos;
    })) << "the year prompt in "
        << name_ << ": " << ::testing::PrintToString(run.session.output());
    run.session.type(GetParam().typed);
    EXPECT_TRUE(run.session.wait_until([&] {
        return run.session.output().find(GetParam().typed, at + prompt.size()) != std::string::npos;
    })) << "the typed byte echoed in "
        << name_;
}

// é is at E9h in Latin-1; CP850 has it at 82h, a byte never written, and
// KOI8-R and ASCII have none: these show "?". Typed: ê in Latin-1, ╝ in CP850
// (BCh in both sets), ═ in KOI8-R (A0h there, CDh in code page 437), a
// letter in ASCII.
INSTANTIATE_TEST_SUITE_P(Sets, EightBitLocales,
                         ::testing::Values(EightBitLocale{"fr_FR", "ISO-8859-1", "ISO-8859-1",
                                                          "ann\xE9"
                                                          "e?",
                                                          "\xEA"},
                                           EightBitLocale{"fr_FR", "IBM850", "IBM850", "ann?e?", "\xBC"},
                                           EightBitLocale{"ru_RU", "KOI8-R", "KOI8-R", "ann?e?", "\xA0"},
                                           EightBitLocale{"fr_FR", "ANSI_X3.4-1968", "US-ASCII", "ann?e?",
                                                          "A"}),
                         [](const auto& test) {
                             std::string name = test.param.codeset;
                             for (char& c : name)
                                 if (c == '-' || c == '.') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace velorim::testing
