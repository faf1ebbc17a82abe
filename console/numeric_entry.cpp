// SPDX-License-Identifier: MIT
#include "console/numeric_entry.hpp"

#include <optional>

#include "number/number_reader.hpp"

namespace velorim {

namespace {

constexpr std::uint8_t KEY_BACKSPACE = 8;
constexpr std::uint8_t KEY_ENTER = 13;
constexpr std::uint8_t KEY_ESC = 27;

// Back one cell, a blank there, back again.
void erase_last(Console& console, EntryLine& line) {
    line.remove_last();
    console.cursor_back();
    console.write_text(" ");
    console.cursor_back();
}

}  // namespace

void edit_line(Console& console, EntryLine& line) {
    line.clear();
    const bool was_visible = console.screen().cursor_visible();
    console.set_cursor_visible(true);
    for (;;) {
        const KeyStroke key = console.read_key();
        if (key.code == KEY_BACKSPACE || (key.code == 0 && key.scan == SCAN_LEFT)) {
            if (!line.empty()) erase_last(console, line);
        } else if (key.code == KEY_ESC) {
            while (!line.empty()) erase_last(console, line);
        } else if (key.code == KEY_ENTER) {
            break;
        } else if (!line.full()) {
            // Every other key is stored, a key without a character as 0, and
            // shown as its glyph: nothing typed acts as a control code.
            line.append(key.code);
            const char shown = static_cast<char>(key.code);
            console.write_text(std::string_view(&shown, 1));
        }
    }
    console.set_cursor_visible(was_visible);
}

Real input_number(Console& console, Text prompt, std::uint32_t position) {
    console.write_text(prompt);
    console.write_text("? ");

    EntryLine line;
    edit_line(console, line);
    console.end_line();

    std::size_t read_position = 0;
    const std::optional<Real> value = to_real(parse_number(line.text(), read_position));
    if (!value) console.report_error(ERROR_OVERFLOW, position);
    return *value;
}

}  // namespace velorim
