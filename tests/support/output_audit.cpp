// SPDX-License-Identifier: MIT
// The audit walks the output once: an ESC must begin a whole sequence of the
// renderer's set, a byte from 80h on must begin a well-formed UTF-8
// character (no overlong form, no surrogate, nothing above U+10FFFF) that is
// not a C1 control.
#include "support/output_audit.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>

#include "screen/utf8.hpp"

namespace velorim::testing {
namespace {

constexpr std::string_view CSI_FINALS = "HABCDGJKbrm";
constexpr std::array<std::string_view, 4> PRIVATE_MODES{"?25h", "?25l", "?7h", "?7l"};
// The modes the terminal's setup and restore put right: insert and origin
// mode off, the keypad's modes, G0 as ASCII (and SI, a control below).
constexpr std::array<std::string_view, 2> MODES_PUT_RIGHT{"4l", "?6l"};
constexpr std::array<std::string_view, 3> ESCAPES_PUT_RIGHT{"\x1b(B", "\x1b=", "\x1b>"};
constexpr char SHIFT_IN = 0x0F;

bool listed(std::string_view item, std::span<const std::string_view> list) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::string describe(std::string_view output, std::size_t at, const char* what) {
    std::string text = std::string(what) + " at byte " + std::to_string(at) + ":";
    const std::size_t end = std::min(output.size(), at + 12);
    for (std::size_t i = at; i < end; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned>(static_cast<unsigned char>(output[i])));
        text += hex;
    }
    return text;
}

// The length of the renderer's sequence at the front of bytes (an ESC), 0
// when it is none of them.
std::size_t renderer_sequence(std::string_view bytes) {
    if (bytes.size() >= 2 && bytes[1] == 'M') return 2;
    for (const std::string_view escape : ESCAPES_PUT_RIGHT)
        if (bytes.substr(0, escape.size()) == escape) return escape.size();
    if (bytes.size() < 3 || bytes[1] != '[') return 0;
    std::size_t i = 2;
    const bool private_mode = bytes[i] == '?';
    if (private_mode) ++i;
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
    if (i == bytes.size()) return 0;
    const std::string_view body = bytes.substr(2, i - 1);
    if (listed(body, MODES_PUT_RIGHT)) return i + 1;
    if (private_mode) return listed(body, PRIVATE_MODES) ? i + 1 : 0;
    return CSI_FINALS.find(bytes[i]) != std::string_view::npos ? i + 1 : 0;
}

}  // namespace

std::string foreign_output(std::string_view output, bool cancel_allowed) {
    std::size_t i = 0;
    while (i < output.size()) {
        const auto byte = static_cast<std::uint8_t>(output[i]);
        if (byte == 0x1B) {
            const std::size_t length = renderer_sequence(output.substr(i));
            if (length == 0) return describe(output, i, "an escape sequence not the renderer's");
            i += length;
        } else if (byte < 0x80) {
            const bool allowed_control = byte == '\b' || byte == '\r' || byte == '\n' || byte == SHIFT_IN ||
                                         (byte == 0x18 && cancel_allowed);
            if ((byte < 0x20 || byte == 0x7F) && !allowed_control)
                return describe(output, i, "a control character");
            ++i;
        } else {
            const Utf8Character read = decode_utf8(output.substr(i));
            if (read.length == 0) return describe(output, i, "a byte outside well-formed UTF-8");
            if (read.character >= 0x80 && read.character <= 0x9F)
                return describe(output, i, "a C1 control character");
            i += read.length;
        }
    }
    return {};
}

std::string terminal_state_changes(const VTermScreen& screen) {
    std::string changes;
    const auto note = [&](bool changed, const std::string& what) {
        if (changed) changes += (changes.empty() ? "" : "; ") + what;
    };
    note(screen.title_set(), "the title was set");
    note(screen.icon_name_set(), "the icon name was set");
    note(!screen.all_default_colours(), "a cell has colours");
    note(!screen.all_plain_attributes(), "a cell has attributes");
    note(screen.bells() > 0, std::to_string(screen.bells()) + " bells");
    note(screen.strings_seen() > 0, std::to_string(screen.strings_seen()) + " strings (OSC, DCS...)");
    note(!screen.replies().empty(),
         "the terminal replied " + std::to_string(screen.replies().size()) + " bytes");
    for (const std::string& mode : screen.modes_seen())
        note(!listed(mode, PRIVATE_MODES) && !listed(mode, MODES_PUT_RIGHT), "mode " + mode);
    return changes;
}

}  // namespace velorim::testing
