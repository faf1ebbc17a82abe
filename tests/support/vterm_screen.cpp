// SPDX-License-Identifier: MIT
// libvterm behind VTermScreen. Two emulators read the same bytes: one keeps
// the screen; a bare parser beside it records the mode changes and strings,
// which the screen layer applies without telling. What each row shows (its
// text, whether its cells keep the default colours and plain attributes) is
// read from the emulator once and kept until the emulator reports damage on
// that row, so that a test asking after every frame reads only what changed.
#include "support/vterm_screen.hpp"

#include <vterm.h>

#include <algorithm>
#include <stdexcept>

#include "screen/utf8.hpp"

namespace velorim::testing {

namespace {

// One row as read from the emulator; stale once damaged.
struct ShownRow {
    bool stale = true;
    std::string text;
    bool default_colours = true;
    bool plain_attributes = true;
};

bool plain(const VTermScreenCellAttrs& a) {
    return !(a.bold || a.underline || a.italic || a.blink || a.reverse || a.strike || a.font || a.dwl ||
             a.dhl);
}

// Row r (from 0) of the emulator, its cells read once.
void read_row(::VTermScreen* screen, int r, int columns, ShownRow& shown) {
    shown = ShownRow{false, {}, true, true};
    std::size_t kept = 0;
    int covered = 0;  // the columns a wide character before this one still takes
    for (int c = 0; c < columns; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
        if (!VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))
            shown.default_colours = false;
        if (!plain(cell.attrs)) shown.plain_attributes = false;
        if (covered > 0) {
            --covered;
            continue;
        }
        if (cell.chars[0] == 0) {
            shown.text += ' ';
        } else {
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
                append_utf8(shown.text, cell.chars[i]);
            covered = cell.width - 1;
        }
        if (cell.chars[0] != 0 && cell.chars[0] != ' ') kept = shown.text.size();
    }
    shown.text.resize(kept);
}

}  // namespace

struct VTermScreen::Impl {
    TerminalCharset charset = TerminalCharset::utf8;
    VTerm* vt = nullptr;
    ::VTermScreen* screen = nullptr;
    VTerm* parser = nullptr;
    bool cursor_visible = true;
    bool title_set = false;
    bool icon_name_set = false;
    int bells = 0;
    int lines_scrolled_off = 0;
    int strings = 0;
    std::string replies;
    std::vector<std::string> modes;
    std::vector<ShownRow> shown;  // one per row

    // Row r (from 0), read again if it was damaged since.
    const ShownRow& shown_row(int r, int columns) {
        ShownRow& row = shown.at(static_cast<std::size_t>(r));
        if (row.stale) read_row(screen, r, columns, row);
        return row;
    }

    static Impl& of(void* user) { return *static_cast<Impl*>(user); }

    static int settermprop(VTermProp prop, VTermValue* value, void* user) {
        Impl& self = of(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) self.cursor_visible = value->boolean != 0;
        if (prop == VTERM_PROP_TITLE) self.title_set = true;
        if (prop == VTERM_PROP_ICONNAME) self.icon_name_set = true;
        return 1;
    }
    static int damage(VTermRect rect, void* user) {
        std::vector<ShownRow>& shown = of(user).shown;
        const auto end = static_cast<std::size_t>(std::max(rect.end_row, 0));
        for (auto r = static_cast<std::size_t>(std::max(rect.start_row, 0)); r < end && r < shown.size(); ++r)
            shown[r].stale = true;
        return 1;
    }
    static int bell(void* user) {
        ++of(user).bells;
        return 1;
    }
    static int sb_pushline(int, const VTermScreenCell*, void* user) {
        ++of(user).lines_scrolled_off;
        return 1;
    }
    static void output(const char* s, size_t len, void* user) { of(user).replies.append(s, len); }

    static int csi(const char* leader, const long args[], int argcount, const char*, char command,
                   void* user) {
        if (command != 'h' && command != 'l') return 1;
        std::string mode = leader ? leader : "";
        for (int i = 0; i < argcount; ++i) {
            if (i > 0) mode += ';';
            if (!CSI_ARG_IS_MISSING(args[i])) mode += std::to_string(CSI_ARG(args[i]));
        }
        mode += command;
        of(user).modes.push_back(mode);
        return 1;
    }
    // A string (OSC, DCS and, from libvterm 0.2 on, APC, PM and SOS) counts
    // once: libvterm 0.1 hands it over whole, later versions in fragments.
#if VTERM_VERSION_MAJOR > 0 || VTERM_VERSION_MINOR >= 2
    static int string_seen(VTermStringFragment fragment, void* user) {
        if (fragment.initial) ++of(user).strings;
        return 1;
    }
    static int osc_seen(int, VTermStringFragment fragment, void* user) { return string_seen(fragment, user); }
    static int dcs_seen(const char*, size_t, VTermStringFragment fragment, void* user) {
        return string_seen(fragment, user);
    }
#else
    static int string_seen(const char*, size_t, void* user) {
        ++of(user).strings;
        return 1;
    }
#endif

    static VTermScreenCallbacks screen_callbacks() {
        VTermScreenCallbacks callbacks{};
        callbacks.damage = &damage;
        callbacks.settermprop = &settermprop;
        callbacks.bell = &bell;
        callbacks.sb_pushline = &sb_pushline;
        return callbacks;
    }
    static VTermParserCallbacks parser_callbacks() {
        VTermParserCallbacks callbacks{};
        callbacks.csi = &csi;
#if VTERM_VERSION_MAJOR > 0 || VTERM_VERSION_MINOR >= 2
        callbacks.osc = &osc_seen;
        callbacks.dcs = &dcs_seen;
        callbacks.apc = &string_seen;
        callbacks.pm = &string_seen;
        callbacks.sos = &string_seen;
#else
        callbacks.osc = &string_seen;
        callbacks.dcs = &string_seen;
#endif
        return callbacks;
    }
};

VTermScreen::VTermScreen(int rows, int cols, TerminalCharset charset) : impl_(std::make_unique<Impl>()) {
    impl_->charset = charset;
    static const VTermScreenCallbacks SCREEN_CALLBACKS = Impl::screen_callbacks();
    static const VTermParserCallbacks PARSER_CALLBACKS = Impl::parser_callbacks();
    impl_->shown.resize(static_cast<std::size_t>(rows));
    impl_->vt = vterm_new(rows, cols);
    impl_->parser = vterm_new(rows, cols);
    if (!impl_->vt || !impl_->parser) throw std::runtime_error("vterm_new failed");
    // As a Latin-1 terminal, the screen's emulator gets each byte as what a
    // Latin-1 terminal takes it for (see feed), and the parser the bytes
    // themselves, with UTF-8 off, so that it sees C1 controls as such.
    vterm_set_utf8(impl_->vt, 1);
    vterm_set_utf8(impl_->parser, charset == TerminalCharset::utf8 ? 1 : 0);
    vterm_output_set_callback(impl_->vt, &Impl::output, impl_.get());
    impl_->screen = vterm_obtain_screen(impl_->vt);
    vterm_screen_set_callbacks(impl_->screen, &SCREEN_CALLBACKS, impl_.get());
    vterm_screen_reset(impl_->screen, 1);
    vterm_parser_set_callbacks(impl_->parser, &PARSER_CALLBACKS, impl_.get());
    // The reset itself states some properties: only what bytes do counts.
    impl_->cursor_visible = true;
    impl_->title_set = impl_->icon_name_set = false;
}

VTermScreen::~VTermScreen() {
    vterm_free(impl_->parser);
    vterm_free(impl_->vt);
}

// A Latin-1 terminal's reading of bytes, for an emulator in UTF-8 mode: a C1
// control as its 7-bit form (ESC and the byte less 40h), a glyph as UTF-8.
std::string latin1_reading(std::string_view bytes) {
    std::string read;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte < 0xA0) {
            read += '\x1b';
            read += static_cast<char>(byte - 0x40);
        } else {
            append_utf8(read, byte);
        }
    }
    return read;
}

void VTermScreen::feed(std::string_view bytes) {
    if (impl_->charset == TerminalCharset::latin1) {
        const std::string read = latin1_reading(bytes);
        vterm_input_write(impl_->vt, read.data(), read.size());
    } else {
        vterm_input_write(impl_->vt, bytes.data(), bytes.size());
    }
    vterm_input_write(impl_->parser, bytes.data(), bytes.size());
    vterm_screen_flush_damage(impl_->screen);
}

std::string VTermScreen::press_keypad(KeypadKey key) {
    static constexpr VTermKey KEYS[] = {VTERM_KEY_KP_0,     VTERM_KEY_KP_1,      VTERM_KEY_KP_9,
                                        VTERM_KEY_KP_ENTER, VTERM_KEY_KP_PLUS,   VTERM_KEY_KP_MINUS,
                                        VTERM_KEY_KP_MULT,  VTERM_KEY_KP_DIVIDE, VTERM_KEY_KP_PERIOD};
    const std::size_t before = impl_->replies.size();
    vterm_keyboard_key(impl_->vt, KEYS[static_cast<std::size_t>(key)], VTERM_MOD_NONE);
    std::string sent = impl_->replies.substr(before);
    impl_->replies.resize(before);  // what a key sends is no reply
    return sent;
}

void VTermScreen::resize(int rows, int cols) {
    vterm_set_size(impl_->vt, rows, cols);
    vterm_set_size(impl_->parser, rows, cols);
    impl_->shown.assign(static_cast<std::size_t>(this->rows()), ShownRow{});
}

int VTermScreen::rows() const {
    int rows = 0, cols = 0;
    vterm_get_size(impl_->vt, &rows, &cols);
    return rows;
}

int VTermScreen::columns() const {
    int rows = 0, cols = 0;
    vterm_get_size(impl_->vt, &rows, &cols);
    return cols;
}

std::string VTermScreen::row(int r) const { return impl_->shown_row(r - 1, columns()).text; }

int VTermScreen::cursor_row() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
    return pos.row + 1;
}

int VTermScreen::cursor_column() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
    return pos.col + 1;
}

bool VTermScreen::cursor_visible() const { return impl_->cursor_visible; }

bool VTermScreen::all_default_colours() const {
    for (int r = 0; r < rows(); ++r)
        if (!impl_->shown_row(r, columns()).default_colours) return false;
    return true;
}

bool VTermScreen::all_plain_attributes() const {
    for (int r = 0; r < rows(); ++r)
        if (!impl_->shown_row(r, columns()).plain_attributes) return false;
    return true;
}

bool VTermScreen::title_set() const { return impl_->title_set; }
bool VTermScreen::icon_name_set() const { return impl_->icon_name_set; }
int VTermScreen::bells() const { return impl_->bells; }
int VTermScreen::lines_scrolled_off() const { return impl_->lines_scrolled_off; }
const std::string& VTermScreen::replies() const { return impl_->replies; }
const std::vector<std::string>& VTermScreen::modes_seen() const { return impl_->modes; }
int VTermScreen::strings_seen() const { return impl_->strings; }

}  // namespace velorim::testing
