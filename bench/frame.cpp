// SPDX-License-Identifier: MIT
#include "frame.hpp"

#include <fstream>
#include <map>
#include <stdexcept>

#include "screen/utf8.hpp"

namespace velorim::bench {
namespace {

// A row of the emulator's screen, one character a cell.
std::u32string characters_of(std::string_view text) {
    std::u32string out;
    while (!text.empty()) {
        // Any read that is not a whole character gives one U+FFFD, so a damaged sequence still
        // fills a cell and the cells after it keep their columns.
        const Utf8Read read = read_utf8(text);
        out += read.status == Utf8Read::Status::whole ? read.character : U'\uFFFD';
        text.remove_prefix(read.length);
    }
    return out;
}

}  // namespace

std::string encode_utf8(char32_t c) {
    std::string out;
    append_utf8(out, c);
    return out;
}

Frame frame_of(const testing::VTermScreen& screen) {
    Frame frame;
    for (int r = 1; r <= ROWS; ++r) {
        const std::u32string row = characters_of(screen.row(r));
        // A row shorter than 80 characters leaves the rest of its cells at the blanks a new Frame
        // starts with, and a longer one is cut. Screen rows count from 1: the first character of
        // row 2 goes to cell 80.
        for (std::size_t c = 0; c < row.size() && c < COLUMNS; ++c)
            frame.cells[static_cast<std::size_t>(r - 1) * COLUMNS + c] = row[c];
    }
    frame.cursor_row = screen.cursor_row();
    frame.cursor_column = screen.cursor_column();
    frame.cursor_visible = screen.cursor_visible();
    return frame;
}

std::vector<std::string> read_session(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    static const std::map<std::string, std::string> NAMED{
        {"<SP>", " "}, {"<CR>", "\r"}, {"<BS>", "\x7f"}, {"<ESC>", "\x1b"}};
    std::vector<std::string> keys;
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == ' ' || line[i] == '\t') {
                ++i;
            } else if (line[i] == '<') {
                const std::size_t end = line.find('>', i);
                // Without a '>' end is npos and the length wraps around, which substr accepts
                // because i lies inside the line. The test that follows then throws before end is
                // used to move on.
                const auto named = NAMED.find(line.substr(i, end - i + 1));
                if (end == std::string::npos || named == NAMED.end())
                    throw std::runtime_error("bad key in " + line);
                keys.push_back(named->second);
                i = end + 1;
            } else {
                // Each other byte is a key of its own: "1999<CR>" gives five keys.
                keys.emplace_back(1, line[i]);
                ++i;
            }
        }
    }
    return keys;
}

}  // namespace velorim::bench
