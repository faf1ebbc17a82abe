// SPDX-License-Identifier: MIT
// A dialogue case as text, after the manner of terminal emulators' test files:
// the keys typed (all of them queued before the program starts, as a fast
// typist or a paste would), then what the run must leave behind.
//
//   # comment
//   keys x1999\r12\r25\r2\r     the rest of the line, with escapes: \r Enter,
//                               \e Esc, \b Backspace, \\, \<, \xHH any code,
//                               <F1> <UP> <LEFT> <BREAK> keys without a code
//   status 0                    the exit status
//   cursor 11 1 hidden          the cursor's row, column and visibility
//   left 2                      keys still queued at the end
//   waits                       the keys run out while the program waits for
//                               one (in-process, the run then ends as at the
//                               end of the input; on a terminal it waits)
//   screen                      rows from row 1, each after a "|", in UTF-8
//   |année? 1999                (trailing blanks are not written); every row
//   end                         after the last one listed must be blank
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "keys/key_stroke.hpp"

namespace velorim::testing {

struct DialogueCase {
    std::string name;
    std::vector<KeyStroke> keys;
    std::optional<int> status;
    std::optional<int> cursor_row;
    std::optional<int> cursor_column;
    std::optional<bool> cursor_visible;
    std::optional<std::size_t> keys_left;
    bool waits = false;
    std::vector<std::string> screen;  // rows from row 1
};

// Failures name the case file, not the bytes of the case.
inline void PrintTo(const DialogueCase& c, std::ostream* out) { *out << c.name; }

DialogueCase read_dialogue_case(const std::filesystem::path& file);
// Every *.case file of a folder, in the order of their names.
std::vector<DialogueCase> read_dialogue_cases(const std::filesystem::path& folder);
std::vector<KeyStroke> parse_keys(std::string_view script);

}  // namespace velorim::testing
