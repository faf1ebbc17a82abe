// SPDX-License-Identifier: MIT
#include "console/numeric_entry.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "keys/key_tables.hpp"
#include "number/number_reader.hpp"

namespace velorim {

namespace {

// The typed line: at most ENTRY_LINE_LENGTH bytes, any value 0 to 255 included.
class EntryLine {
public:
    bool empty() const { return length_ == 0; }
    bool full() const { return length_ == ENTRY_LINE_LENGTH; }
    void clear() { length_ = 0; }
    void append(std::uint8_t code) { chars_[length_++] = static_cast<char>(code); }
    void remove_last() { --length_; }
    std::string_view text() const { return {chars_.data(), length_}; }

private:
    std::array<char, ENTRY_LINE_LENGTH> chars_{};
    std::size_t length_ = 0;
};

// Back one cell, a blank there, back again.
void erase_last(Console& console, EntryLine& line) {
    line.remove_last();
    console.cursor_back();
    console.write_text(" ");
    console.cursor_back();
}

// Shows the cursor, reads keys until Enter, echoing and editing on the
// screen, and leaves the typed text in `line`.
void edit_line(Console& console, EntryLine& line) {
    line.clear();
    const bool was_visible = console.screen().cursor_visible();
    console.set_cursor_visible(true);
    for (;;) {
        const KeyStroke key = console.read_key();
        if (key.code == keys::BACKSPACE_KEY.code || key == keys::LEFT_KEY) {
            if (!line.empty()) erase_last(console, line);
        } else if (key.code == keys::ESC_KEY.code) {
            while (!line.empty()) erase_last(console, line);
        } else if (key.code == keys::ENTER_KEY.code) {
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

}  // namespace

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
