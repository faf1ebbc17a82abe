// SPDX-License-Identifier: MIT
// Hostile bytes typed or pasted at velorim's prompts, on a pseudo-terminal:
// every byte value, every cut-short key sequence, terminal control sequences
// that a malicious paste might hold, long runs of Esc and invalid UTF-8. The
// emulated terminal must show only glyphs and keep its state (title, colours,
// attributes, modes, character sets; no bell, no reply), and the program's
// output must hold nothing but glyphs and its own sequences (output_audit).
// The decoder runs over the same inputs in-process, where that is cheaper.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "keys/key_decoder.hpp"
#include "keys/key_tables.hpp"
#include "support/case_name.hpp"
#include "support/output_audit.hpp"
#include "support/velorim_run.hpp"

namespace velorim::testing {
namespace {

constexpr char ESC = '\x1b';
const std::string CTRL_A = "\x01";  // shown as its glyph, and never part of a sequence

// Ends the run by the choice 2 after a fresh question, and checks that
// nothing of what was typed reached the terminal raw.
void finish_and_audit(VelorimRun& run) {
    ASSERT_TRUE(run.erase_entry());
    ASSERT_TRUE(run.answer_a_question()) << run.session.output();
    run.session.type("2\r");
    const std::optional<ProcessEnd> end = run.session.wait_for_end();
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->status, 0);
    expect_same_modes(run.session.modes(), run.session.modes_at_start());
    EXPECT_EQ(foreign_output(run.session.output()), "");
    EXPECT_EQ(terminal_state_changes(run.session.screen()), "");
    EXPECT_TRUE(run.session.screen().cursor_visible());
    EXPECT_TRUE(autowrap_on(run.session));
}

// ---------------------------------------------------------------------------
// Every byte value typed at the year prompt shows as one cell.

TEST(EveryByte, TypedAtThePromptShowsAsItsGlyph) {
    VelorimRun run;
    ASSERT_TRUE(run.at_year_prompt()) << run.session.output();

    // 00h to 7Fh but the editing keys (BS, CR, Esc, DEL): each its own code.
    std::string low;
    Cells low_cells = YEAR_PROMPT_CELLS;
    for (int byte = 0; byte < 0x80; ++byte) {
        if (byte == '\b' || byte == '\r' || byte == ESC || byte == 0x7F) continue;
        low += static_cast<char>(byte);
        low_cells.push_back(cell_of(static_cast<std::uint8_t>(byte)));
    }
    run.session.type(low);
    EXPECT_TRUE(run.shows(rows_of(low_cells))) << run.session.row(1) << "\n" << run.session.row(2);
    EXPECT_TRUE(run.cursor_at(2, static_cast<int>(low_cells.size()) - 80 + 1));

    // 80h to FFh, each a byte that no UTF-8 character begins with here: one
    // key without a character each, an empty cell.
    ASSERT_TRUE(run.erase_entry());
    std::string high;
    for (int byte = 0x80; byte <= 0xFF; ++byte) high += static_cast<char>(byte);
    run.session.type(high);
    const int end_column = 7 + 128 + 1;
    EXPECT_TRUE(run.cursor_at(2, end_column - 80));
    EXPECT_TRUE(run.shows({"ann\u00E9e?", ""}));

    // DEL and BS erase one cell each.
    run.session.type("\x7f\b");
    EXPECT_TRUE(run.cursor_at(2, end_column - 80 - 2));
    finish_and_audit(run);
}

// ---------------------------------------------------------------------------
// The key sequences of the decoder's tables, and every beginning of them.

std::vector<std::string> key_sequences() {
    using namespace keys;
    const std::string csi = "\x1b[", ss3 = "\x1bO";
    std::vector<std::string> sequences;
    for (const TildeRow& row : TILDE_KEYS) {
        const std::string number = std::to_string(row.number);
        for (const char final_byte : std::string_view("~$^@")) sequences.push_back(csi + number + final_byte);
        for (int m = 2; m <= 16; ++m) sequences.push_back(csi + number + ";" + std::to_string(m) + "~");
    }
    const auto with_modifiers = [&](const std::string& intro, char final_byte, bool bare_modifier) {
        sequences.push_back(intro + final_byte);
        for (int m = 2; m <= 16; ++m) {
            sequences.push_back(intro + "1;" + std::to_string(m) + final_byte);
            if (bare_modifier) sequences.push_back(intro + std::to_string(m) + final_byte);
        }
    };
    for (const LetterRow& row : LETTER_KEYS) {
        if (row.intro == Intro::csi) with_modifiers(csi, row.final_byte, false);
        if (row.intro == Intro::ss3) with_modifiers(ss3, row.final_byte, true);
        if (row.intro == Intro::linux_console) sequences.push_back("\x1b[[" + std::string(1, row.final_byte));
    }
    for (const KeypadRow& row : KEYPAD_KEYS) with_modifiers(ss3, row.final_byte, true);
    const std::size_t plain = sequences.size();
    for (std::size_t i = 0; i < plain; ++i) sequences.push_back(ESC + sequences[i]);  // Alt, as rxvt sends it
    return sequences;
}

// Every beginning of a sequence from its first two bytes on, short of the
// whole: a key cut short. ESC ESC is left out: it is Esc pressed twice.
std::vector<std::string> cut_sequences() {
    std::set<std::string> cuts;
    for (const std::string& sequence : key_sequences())
        for (std::size_t length = 2; length < sequence.size(); ++length)
            cuts.insert(sequence.substr(0, length));
    cuts.erase("\x1b\x1b");
    return {cuts.begin(), cuts.end()};
}

// In-process: a cut key is one key without a character, alone or followed by
// another key, which comes whole after it. Alone, ESC ESC [ and ESC ESC O are
// Esc and then Alt+[ or Alt+O, as the same keys pressed would give.
TEST(CutSequences, DecodeAsOneKeyWithoutACharacter) {
    constexpr KeyStroke UP{0, 0x48};
    const std::vector<std::string> cuts = cut_sequences();
    ASSERT_GT(cuts.size(), 500u);
    for (const std::string& cut : cuts) {
        for (const std::string& after : {std::string(), std::string("\x1b[A")}) {
            KeyDecoder decoder;
            decoder.push(cut + after);
            std::vector<KeyStroke> keys;
            while (const auto key = decoder.next()) keys.push_back(*key);
            while (const auto key = decoder.next(true)) keys.push_back(*key);
            EXPECT_FALSE(decoder.has_partial());
            std::vector<std::uint8_t> codes;
            for (const KeyStroke& key : keys) codes.push_back(key.code);
            const bool esc_first = after.empty() && (cut == "\x1b\x1b[" || cut == "\x1b\x1bO");
            std::vector<std::uint8_t> expected =
                esc_first ? std::vector<std::uint8_t>{0x1B, 0} : std::vector<std::uint8_t>{0};
            if (!after.empty()) expected.push_back(0);
            EXPECT_EQ(codes, expected) << ::testing::PrintToString(cut + after);
            if (!after.empty() && !keys.empty()) {
                EXPECT_EQ(keys.back(), UP) << ::testing::PrintToString(cut + after);
            }
        }
    }
}

// End to end: each cut key followed by Ctrl+A shows an empty cell and the
// glyph of Ctrl+A, in batches that fit the 255 characters of an entry.
TEST(CutSequences, TypedAtThePromptShowOneEmptyCellEach) {
    VelorimRun run;
    ASSERT_TRUE(run.at_year_prompt());
    const std::vector<std::string> cuts = cut_sequences();
    constexpr std::size_t BATCH = 100;
    for (std::size_t first = 0; first < cuts.size(); first += BATCH) {
        std::string typed;
        Cells cells = YEAR_PROMPT_CELLS;
        for (std::size_t i = first; i < std::min(cuts.size(), first + BATCH); ++i) {
            typed += cuts[i] + CTRL_A;
            cells = cells + Cells{" ", cell_of(1)};
        }
        run.session.type(typed);
        const std::vector<std::string> rows = rows_of(cells);
        ASSERT_TRUE(run.shows(rows)) << "batch from " << ::testing::PrintToString(cuts[first]) << "\n"
                                     << run.session.row(1) << "\n"
                                     << run.session.row(2);
        ASSERT_TRUE(
            run.cursor_at(static_cast<int>(cells.size() / 80) + 1, static_cast<int>(cells.size() % 80) + 1));
        ASSERT_TRUE(run.erase_entry());
    }
    finish_and_audit(run);
}

// End to end: a cut key followed by nothing is settled once the Esc wait
// has passed, as one empty cell (ESC ESC [ and ESC ESC O, which begin with
// an Esc of their own, left out).
TEST(CutSequences, FollowedByNothingAreSettledAsOneEmptyCell) {
    const std::vector<std::string> cuts{
        "\x1b[",    "\x1bO",   "\x1b[[", "\x1b[2",      "\x1b[24;",   "\x1b[24;16",
        "\x1b[1;5", "\x1bO1;", "\x1bO5", "\x1b\x1b[3;", "\x1b\x1b[[", "\x1b\x1bO1;",
    };
    VelorimRun run;
    ASSERT_TRUE(run.at_year_prompt());
    int column = 8;
    for (const std::string& cut : cuts) {
        run.session.type(cut);
        ASSERT_TRUE(run.cursor_at(1, ++column)) << ::testing::PrintToString(cut);
    }
    EXPECT_EQ(run.session.row(1), "ann\u00E9e?");
    finish_and_audit(run);
}

// ---------------------------------------------------------------------------
// What a malicious paste might hold: each sequence arrives as keys, echoed as
// glyphs between the markers < and >, and the terminal acts on none of it.
// A sequence's ESC with the byte after it is one Alt key (an empty cell); a
// CSI is one unknown key.

struct Paste {
    const char* name;
    std::string bytes;
    std::string shown;  // between the markers, empty cells as blanks
};

void PrintTo(const Paste& paste, std::ostream* out) { *out << paste.name; }

const Paste PASTES[] = {
    {"osc0_title", "\x1b]0;pwned\x07", " 0;pwned\u2022"},
    {"osc2_title_st", "\x1b]2;pwned\x1b\\", " 2;pwned "},
    {"osc1_icon_name", "\x1b]1;icon\x07", " 1;icon\u2022"},
    {"osc52_clipboard", "\x1b]52;c;cm0gLXJmIH4=\x07", " 52;c;cm0gLXJmIH4=\u2022"},
    {"osc4_colour_query", "\x1b]4;1;?\x07", " 4;1;?\u2022"},
    {"dcs_status_request", "\x1bP$qm\x1b\\", " $qm "},
    {"dcs_sixel", "\x1bPq#0;2;0;0;0#1!10~-\x1b\\", " q#0;2;0;0;0#1!10~- "},
    {"alternate_screen", "\x1b[?1049h", " "},
    {"private_modes", "\x1b[?1000h\x1b[?2004h\x1b[?5h\x1b[?6h", "    "},
    {"sgr_colours", "\x1b[31;1;4;7mred\x1b[0m", " red "},
    {"sgr_true_colour", "\x1b[38;2;255;0;0mx", " x"},
    {"dec_graphics_charset", "\x1b(0lqqk\x1b(B", " 0lqqk B"},
    {"shift_out_charset", "\x1b)0\x0eq\x0f", " 0\u266Bq\u263C"},
    {"decaln_screen_test", "\x1b#8", " 8"},
    {"full_reset", "\033c", " "},
    {"scroll_region", "\x1b[2;5r", " "},
    {"device_queries", "\x1b[6n\x1b[c\x1b[>c\x1b[5n", "    "},
    {"window_operations", "\x1b[8;100;200t\x1b[21t", "  "},
    {"bracketed_paste", "\x1b[200~1999\x1b[201~", " 1999 "},
    {"bell_tab_line_feed", "\x07\t\n\x0b\x0c", "\u2022\u25CB\u25D9\u2642\u2640"},
    {"c1_as_utf8", "\xc2\23331m\xc2\2350;x\xc2\x9c", " 31m 0;x "},
    {"c1_as_8_bit", "\23331m\2350;x\x9c", " 31m 0;x "},
};

class Pastes : public ::testing::TestWithParam<Paste> {};

TEST_P(Pastes, ShowAsGlyphsAndChangeNothing) {
    const Paste& paste = GetParam();
    VelorimRun run;
    ASSERT_TRUE(run.at_year_prompt());
    run.session.type("<" + paste.bytes + ">");
    const Cells cells = YEAR_PROMPT_CELLS + cells_of("<" + paste.shown + ">");
    EXPECT_TRUE(run.shows(rows_of(cells))) << run.session.row(1);
    EXPECT_TRUE(run.cursor_at(1, static_cast<int>(cells.size()) + 1));
    finish_and_audit(run);
}

INSTANTIATE_TEST_SUITE_P(Hostile, Pastes, ::testing::ValuesIn(PASTES), CaseName{});

// ---------------------------------------------------------------------------
// Long runs: of Esc, bare and as the start of sequences, and of the
// parameter bytes of one sequence.

TEST(LongRuns, OfEscEraseTheEntryAndLeakNothing) {
    VelorimRun run;
    ASSERT_TRUE(run.at_year_prompt());
    // Esc after Esc: the entry erased, the later ones find it empty; the
    // last Esc with Ctrl+A is one Alt key.
    run.session.type("12" + std::string(1000, ESC) + CTRL_A + "7");
    EXPECT_TRUE(run.shows({"ann\u00E9e?  7"})) << run.session.row(1);
    EXPECT_TRUE(run.cursor_at(1, 10));
    ASSERT_TRUE(run.erase_entry());

    // CSI after CSI: each cut short by the next, one empty cell each, until
    // the entry's 255 characters are full; what follows is not taken.
    std::string csis;
    for (int i = 0; i < 400; ++i) csis += "\x1b[";
    run.session.type(csis + CTRL_A);
    const int last = 7 + 255 + 1;
    EXPECT_TRUE(run.cursor_at((last - 1) / 80 + 1, (last - 1) % 80 + 1));
    EXPECT_TRUE(run.shows({"ann\u00E9e?", "", "", ""}));
    ASSERT_TRUE(run.erase_entry());

    // One CSI with a flood of parameter bytes: one empty cell, none typed.
    run.session.type("<\x1b[" + std::string(100000, '1') + ";" + std::string(100000, '2') + "m>");
    EXPECT_TRUE(run.shows({"ann\u00E9e? < >"})) << run.session.row(1);
    finish_and_audit(run);
}

// ---------------------------------------------------------------------------
// Invalid UTF-8: each maximal beginning of a character that cannot go on is
// one key without a character (one empty cell), as Unicode's practice for
// replacement has it; a valid character shows as its code page 437 glyph, or
// as an empty cell when code page 437 lacks it.

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::string shown;
};

void PrintTo(const Utf8Case& value, std::ostream* out) { *out << value.name; }

const Utf8Case UTF8_CASES[] = {
    {"lone_continuation", "\x80", " "},
    {"continuations", "\x80\xbf\xa5", "   "},
    {"overlong_slash_2", "\xc0\xaf", "  "},
    {"overlong_c1", "\xc1\xbf", "  "},
    {"overlong_slash_3", "\xe0\x80\xaf", "   "},
    {"overlong_slash_4", "\xf0\x80\x80\xaf", "    "},
    {"high_surrogate", "\xed\xa0\x80", "   "},
    {"low_surrogate", "\xed\xbf\xbf", "   "},
    {"above_10ffff", "\xf4\x90\x80\x80", "    "},
    {"lead_f5", "\xf5\x80\x80\x80", "    "},
    {"bytes_fe_ff", "\xfe\xff", "  "},
    {"truncated_2_of_3", "\xe2\x82", " "},
    {"truncated_3_of_4", "\xf0\x9f\x98", " "},
    {"truncated_before_ascii", "\303A", " A"},
    {"truncated_twice", "\xe2\x82\xe2\x82", "  "},
    {"valid_e_acute", "\xc3\xa9", "\u00E9"},
    {"valid_u_umlaut", "\xc3\xbc", "\u00FC"},
    {"valid_box_drawing", "\xe2\x95\x94", "\u2554"},
    {"valid_euro_not_in_cp437", "\xe2\x82\xac", " "},
    {"valid_emoji", "\xf0\x9f\x98\x80", " "},
    {"replacement_character", "\xef\xbf\xbd", " "},
    {"byte_order_mark", "\xef\xbb\xbf", " "},
};

class InvalidUtf8 : public ::testing::TestWithParam<Utf8Case> {};

// In-process: the keys, one per cell, codes 0 for the empty ones.
TEST_P(InvalidUtf8, DecodesAsOneKeyPerCell) {
    KeyDecoder decoder;
    decoder.push(GetParam().bytes);
    std::string shown;
    while (const auto key = decoder.next()) shown += cell_of(key->code);
    while (const auto key = decoder.next(true)) shown += cell_of(key->code);
    EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Hostile, InvalidUtf8, ::testing::ValuesIn(UTF8_CASES), CaseName{});

// End to end: all of them in one entry, each between markers; the last one
// cut short at the end of what was typed, settled by the Esc wait.
TEST(InvalidUtf8Typed, ShowOneCellPerKey) {
    VelorimRun run;
    ASSERT_TRUE(run.at_year_prompt());
    Cells cells = YEAR_PROMPT_CELLS;
    for (const Utf8Case& c : UTF8_CASES) {
        run.session.type("<" + c.bytes + ">");
        cells = cells + cells_of("<" + c.shown + ">");
        ASSERT_TRUE(run.shows(rows_of(cells))) << c.name << "\n"
                                               << run.session.row(1) << "\n"
                                               << run.session.row(2);
    }
    run.session.type("\xe2\x82");
    const int next = static_cast<int>(cells.size()) + 1;  // cells before the cursor
    ASSERT_TRUE(run.cursor_at(next / 80 + 1, next % 80 + 1));
    finish_and_audit(run);
}

}  // namespace
}  // namespace velorim::testing
