// SPDX-License-Identifier: MIT
// The page's key policy and KeyboardEvent to KeyStroke, row by row from
// tests/keyboard_events.table, the same table that the browser tests type as
// real key events; and the input events of the page's keyboard input.
#include "keys/keyboard_event.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "screen/utf8.hpp"
#include "support/key_stroke_print.hpp"

namespace velorim::testing {
namespace {

// Checks how a browser's key event is sorted and which character code and scan code it gives.
// read_table turns each line of a text table into a Row, and each Row becomes one parameterized
// test that passes its fields to evaluate_key_event and compares fate and key stroke. Separate
// tests with values written in the code cover AltGr reported with Ctrl and Alt, input events, and
// single characters turned into key strokes.
struct Row {
    int line = 0;
    std::string code, key;
    bool shift = false, ctrl = false, alt = false, alt_graph = false, meta = false, composing = false;
    // Stays program for a row whose result is none or a pair of hex bytes; only the words known to
    // fate_named replace it.
    KeyFate fate = KeyFate::program;
    // Empty for a fate word and for none, so such a row demands that no key stroke comes back.
    std::optional<KeyStroke> expected;
};

std::optional<KeyFate> fate_named(const std::string& word) {
    if (word == "browser") return KeyFate::browser;
    if (word == "paste") return KeyFate::paste;
    if (word == "text") return KeyFate::text;
    return std::nullopt;
}

void PrintTo(const Row& row, std::ostream* out) {
    *out << "line " << row.line << ": " << row.code << " " << row.key;
}

// Columns end at whitespace, so a space as key has to be written by its code point: U+0020 becomes
// one blank. The size check returns a lone U+ unchanged, and U+xyz would make stoul throw.
std::string unescaped(const std::string& key) {
    if (key.size() < 3 || key.compare(0, 2, "U+") != 0) return key;
    std::string text;
    append_utf8(text, static_cast<char32_t>(std::stoul(key.substr(2), nullptr, 16)));
    return text;
}

std::vector<Row> read_table() {
    std::ifstream in(KEYBOARD_EVENTS_TABLE);
    std::vector<Row> rows;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before comments and empty lines are skipped, so that the number in a test's name
        // is the line seen in an editor.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Row row;
        std::string modifiers, result;
        words >> row.code >> row.key >> modifiers >> result;
        row.line = number;
        // An empty column cannot be written between blanks, so a dash stands for an event without
        // a code.
        if (row.code == "-") row.code.clear();
        row.key = unescaped(row.key);
        row.shift = modifiers.find("shift") != std::string::npos;
        row.ctrl = modifiers.find("ctrl") != std::string::npos;
        row.alt_graph = modifiers.find("altgr") != std::string::npos;
        // The find calls match parts of the word, and altgr contains alt. Without the first
        // condition ctrl+altgr would set alt as well. As it is, no row can hold both, and that
        // state needs the separate AltGr test below.
        row.alt = !row.alt_graph && modifiers.find("alt") != std::string::npos;
        row.meta = modifiers.find("meta") != std::string::npos;
        row.composing = modifiers.find("composing") != std::string::npos;
        if (const auto fate = fate_named(result)) {
            row.fate = *fate;
        } else if (result != "none") {
            // Two hex digits, one character that is skipped, two hex digits: 0D-1C gives code 0x0D
            // and scan 0x1C. A misspelt fate word also ends here, and stoul throws if its first
            // letter is no hex digit.
            row.expected = KeyStroke{static_cast<std::uint8_t>(std::stoul(result.substr(0, 2), nullptr, 16)),
                                     static_cast<std::uint8_t>(std::stoul(result.substr(3, 2), nullptr, 16))};
        }
        rows.push_back(row);
    }
    return rows;
}

class KeyboardEventTable : public ::testing::TestWithParam<Row> {};

TEST_P(KeyboardEventTable, SaysWhoseItIsAndItsBiosKey) {
    const Row& row = GetParam();
    const KeyEventAnswer answer = evaluate_key_event(
        BrowserKey{row.code, row.key, row.shift, row.ctrl, row.alt, row.alt_graph, row.meta, row.composing});
    EXPECT_EQ(int(answer.fate), int(row.fate));
    const auto& key = answer.key;
    // Ends the test on a mismatch, since the lines below dereference row.expected whenever key is
    // set.
    ASSERT_EQ(key.has_value(), row.expected.has_value());
    if (key) {
        EXPECT_EQ(int{key->code}, int{row.expected->code});
        EXPECT_EQ(int{key->scan}, int{row.expected->scan});
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyboardEventTable, ::testing::ValuesIn(read_table()),
                         [](const ::testing::TestParamInfo<Row>& param_info) {
                             return "line_" + std::to_string(param_info.param.line);
                         });

// Windows reports AltGr as Ctrl and Alt held together; the AltGr state wins.
TEST(KeyboardEvent, AltGrHeldAsCtrlAndAltGivesItsCharacter) {
    const auto answer = evaluate_key_event(BrowserKey{"Digit0", "@", false, true, true, true});
    EXPECT_EQ(answer.fate, KeyFate::program);
    ASSERT_TRUE(answer.key);
    EXPECT_EQ(*answer.key, (KeyStroke{'@', 0x0B}));
}

// A composition and an input method are left to the browser whatever else
// holds; after a key left to the browser nothing is typed (WebKit's Meta
// chords); a phone's keyboard's edits become keys.
TEST(KeyboardEvent, InputEvents) {
    struct Case {
        std::string_view type;
        bool composing, after_browser_key;
        InputFate fate;
    };
    const Case cases[] = {
        {"insertText", false, false, InputFate::text},
        {"insertText", false, true, InputFate::nothing},
        {"insertText", true, false, InputFate::composing},
        {"insertCompositionText", false, false, InputFate::composing},
        {"insertCompositionText", false, true, InputFate::composing},
        {"insertLineBreak", false, false, InputFate::enter},
        {"insertParagraph", false, false, InputFate::enter},
        {"insertParagraph", false, true, InputFate::nothing},
        {"deleteContentBackward", false, false, InputFate::backspace},
        {"insertReplacementText", false, false, InputFate::replace},
        {"deleteWordBackward", false, false, InputFate::delete_word},
        {"deleteWordBackward", false, true, InputFate::nothing},
        {"deleteContentForward", false, false, InputFate::nothing},
        {"insertFromDrop", false, false, InputFate::nothing},
        {"historyUndo", false, false, InputFate::nothing},
    };
    for (const Case& c : cases) {
        // The loop goes on after a failure, so the message has to name the row by its type and
        // flags.
        EXPECT_EQ(int(evaluate_input_event(c.type, c.composing, c.after_browser_key)), int(c.fate))
            << c.type << (c.composing ? " composing" : "")
            << (c.after_browser_key ? " after a browser key" : "");
    }
}

// Typed text without keys: line ends are Enter, a tab is Tab, and characters
// outside code page 437 or other control codes give nothing.
TEST(KeyboardEvent, CharactersWithoutKeys) {
    EXPECT_EQ(key_stroke_from_character('\n'), (KeyStroke{0x0D, 0x1C}));
    EXPECT_EQ(key_stroke_from_character('\r'), (KeyStroke{0x0D, 0x1C}));
    EXPECT_EQ(key_stroke_from_character('\t'), (KeyStroke{0x09, 0x0F}));
    EXPECT_EQ(key_stroke_from_character('7'), (KeyStroke{'7', 0x08}));
    // 0x88 is the place of ê in code page 437. Its scan code is 0, while the 7 above carries that
    // of its key in the digit row.
    EXPECT_EQ(key_stroke_from_character(U'ê'), (KeyStroke{0x88, 0}));
    EXPECT_FALSE(key_stroke_from_character(U'€'));
    EXPECT_FALSE(key_stroke_from_character(0x07));
}

}  // namespace
}  // namespace velorim::testing
