// SPDX-License-Identifier: MIT
// Reading a dialogue case file; see dialogue_case.hpp for the format.
#include "support/dialogue_case.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace velorim::testing {
namespace {

// Turns the text of case files into DialogueCase values that the tests compare a run with. The
// folder reader collects and sorts the paths, then has each file read line by line; a keys line
// goes on to the script parser, which takes escapes and bracketed names apart. A line that fits no
// known form throws instead of being skipped, so a misspelt expectation cannot pass unnoticed. The
// key table's transparent comparator lets a string_view be looked up directly.
const std::map<std::string, KeyStroke, std::less<>> NAMED_KEYS{
    {"F1", {0, 0x3B}},   {"F10", {0, 0x44}},    {"UP", {0, 0x48}},
    {"LEFT", {0, 0x4B}}, {"DELETE", {0, 0x53}}, {"BREAK", {0, 0x00}},
};

[[noreturn]] void bad(const std::string& what) { throw std::runtime_error(what); }

// On entry i is at the backslash; on return it is at the last character used, because the caller's
// loop adds one more. For \x41, i goes from 0 to 1 at the x, then to 3 at the final digit, giving
// code 0x41 with scan 0.
KeyStroke escaped(std::string_view script, std::size_t& i) {
    const char c = script.at(++i);
    switch (c) {
        case 'r':
            return {13, 0x1C};
        case 'e':
            return {27, 0x01};
        case 'b':
            return {8, 0x0E};
        case '\\':
        case '<':
            return {static_cast<std::uint8_t>(c), 0};
        case 'x': {
            const std::string hex(script.substr(i + 1, 2));
            i += 2;
            return {static_cast<std::uint8_t>(std::stoi(hex, nullptr, 16)), 0};
        }
        default:
            bad("unknown escape \\" + std::string(1, c));
    }
}

}  // namespace

std::vector<KeyStroke> parse_keys(std::string_view script) {
    std::vector<KeyStroke> keys;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '\\') {
            keys.push_back(escaped(script, i));
        } else if (script[i] == '<') {
            const std::size_t close = script.find('>', i);
            const auto key = NAMED_KEYS.find(script.substr(i + 1, close - i - 1));
            // Without a closing bracket, substr has merely clamped its length to the rest of the
            // script, so testing close after the lookup is enough.
            if (close == std::string_view::npos || key == NAMED_KEYS.end())
                bad("unknown key at " + std::string(script.substr(i)));
            keys.push_back(key->second);
            i = close;
        } else {
            keys.push_back({static_cast<std::uint8_t>(script[i]), 0});
        }
    }
    return keys;
}

DialogueCase read_dialogue_case(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) bad("cannot read " + file.string());
    DialogueCase c;
    c.name = file.stem().string();
    bool in_screen = false;
    for (std::string line; std::getline(in, line);) {
        // This comes before the skipping of blank and # lines, so within a screen those are
        // errors; an empty row has to be written as a lone bar.
        if (in_screen) {
            if (line == "end")
                in_screen = false;
            else if (!line.empty() && line[0] == '|')
                c.screen.push_back(line.substr(1));
            else
                bad(file.string() + ": screen row without '|': " + line);
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "keys") {
            // The script starts after "keys" and one separator, so further spaces count as typed
            // keys. The min keeps a bare "keys", 4 characters long, from making substr throw.
            const auto more =
                parse_keys(std::string_view(line).substr(std::min<std::size_t>(5, line.size())));
            // Several keys lines add up in file order.
            c.keys.insert(c.keys.end(), more.begin(), more.end());
        } else if (word == "status") {
            c.status.emplace();
            words >> *c.status;
        } else if (word == "cursor") {
            int row = 0, column = 0;
            std::string visibility;
            words >> row >> column >> visibility;
            c.cursor_row = row;
            c.cursor_column = column;
            // Without a third word the visibility stays unset, and expect_waiting_on_case then
            // doesn't check it.
            if (!visibility.empty()) c.cursor_visible = visibility == "shown";
        } else if (word == "left") {
            c.keys_left.emplace();
            words >> *c.keys_left;
        } else if (word == "waits") {
            c.waits = true;
        } else if (word == "screen") {
            in_screen = true;
        } else {
            bad(file.string() + ": unknown line: " + line);
        }
    }
    if (in_screen) bad(file.string() + ": screen without end");
    return c;
}

std::vector<DialogueCase> read_dialogue_cases(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".case") files.push_back(entry.path());
    // directory_iterator gives no particular order, so sorting keeps the case order the same
    // between runs.
    std::sort(files.begin(), files.end());
    std::vector<DialogueCase> cases;
    for (const auto& file : files) cases.push_back(read_dialogue_case(file));
    return cases;
}

}  // namespace velorim::testing
