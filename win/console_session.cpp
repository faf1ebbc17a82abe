// SPDX-License-Identifier: MIT
#include "win/console_session.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "console/program.hpp"
#include "keys/console_key_event.hpp"
#include "screen/cp437.hpp"
#include "screen/utf16.hpp"

namespace velorim {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the console's text is UTF-16");

constexpr std::size_t EVENTS_AT_ONCE = 64;
constexpr DWORD BYTES_AT_ONCE = 256;
constexpr DWORD DEFAULT_CURSOR_SIZE = 25;  // per cent of the cell

int width_of(const SMALL_RECT& window) { return window.Right - window.Left + 1; }
int height_of(const SMALL_RECT& window) { return window.Bottom - window.Top + 1; }

// The session the control handler speaks to. The handler runs on a thread of
// its own, which the system starts for each control event.
std::atomic<ConsoleSession*> handled_session{nullptr};

BOOL WINAPI on_control_event(DWORD event) {
    ConsoleSession* const session = handled_session.load();
    return session != nullptr && session->handle_control_event(event) ? TRUE : FALSE;
}

ConsoleKeyEvent key_event_of(const KEY_EVENT_RECORD& record) {
    return ConsoleKeyEvent{record.bKeyDown != FALSE,
                           record.wRepeatCount,
                           record.wVirtualKeyCode,
                           record.wVirtualScanCode,
                           static_cast<char16_t>(record.uChar.UnicodeChar),
                           record.dwControlKeyState};
}

INPUT_RECORD key_press_record(WORD virtual_key, WORD scan, wchar_t character, DWORD state) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = TRUE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
    record.Event.KeyEvent.wVirtualScanCode = scan;
    record.Event.KeyEvent.uChar.UnicodeChar = character;
    record.Event.KeyEvent.dwControlKeyState = state;
    return record;
}

}  // namespace

int errno_of(DWORD error) {
    switch (error) {
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return EPIPE;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        default:
            return EIO;
    }
}

// The screen's cells written into the console's window: the rows that
// changed since the last drawing, each from its first to its last changed
// cell; a window smaller than the screen shows what fits. The whole window
// is blanked first on the first drawing and after a change of its size
// (what an earlier program left there stays otherwise, right of column 80
// and below row 25); after a clear or a scroll, or where the window's origin
// moved (the user scrolled: it shows other cells of the buffer), all of the
// screen is drawn.
class ConsoleCells final : public Output {
public:
    explicit ConsoleCells(ConsoleSession& console) : console_(console) {}

    void follow(const TextScreen& /*screen*/) override {}
    void present(const TextScreen& screen) override {
        if (console_.cursor_shown_.value_or(true)) console_.show_cursor(false);  // not seen jumping about
        draw(screen);
        console_.place_cursor(screen);
        console_.show_cursor(screen.cursor_visible());
    }
    void forget_shown() override { drawn_window_.reset(); }
    void finish(const TextScreen& last, bool drawn) override {
        if (!drawn) return;
        draw(last);
        console_.place_cursor(last);
    }
    void abandon(const TextScreen& shown, bool drawn) override {
        if (drawn) console_.place_cursor(shown);
    }

private:
    void draw(const TextScreen& screen);
    bool write_cells(const TextScreen& screen, const SMALL_RECT& shown, int row, int first, int last);
    void blank_window(const SMALL_RECT& shown);

    ConsoleSession& console_;
    std::optional<SMALL_RECT> drawn_window_;  // the window as last drawn, none before the first drawing
    std::uint64_t changes_seen_ = 0;
    std::vector<CHAR_INFO> cells_;
};

void ConsoleCells::draw(const TextScreen& screen) {
    if (console_.lost_) return;
    const SMALL_RECT shown = console_.window();
    bool whole = !drawn_window_ || drawn_window_->Left != shown.Left || drawn_window_->Top != shown.Top;
    if (!drawn_window_ || width_of(*drawn_window_) != width_of(shown) ||
        height_of(*drawn_window_) != height_of(shown)) {
        blank_window(shown);
        if (console_.lost_) return;
    }
    drawn_window_ = shown;
    const ScreenDamage damage = screen.damage_since(changes_seen_);
    changes_seen_ = screen.change_count();
    whole = whole || damage.lost || damage.cleared || damage.scrolls > 0;
    const int rows = std::min(SCREEN_ROWS, height_of(shown));
    const int columns = std::min(SCREEN_COLUMNS, width_of(shown));
    for (int row = 1; row <= rows; ++row) {
        const RowDamage changed = damage.rows[static_cast<std::size_t>(row - 1)];
        const int first = whole ? 1 : changed.from;
        const int last = std::min(columns, whole ? columns : static_cast<int>(changed.to));
        if (first == 0 || first > last) continue;
        if (!write_cells(screen, shown, row, first, last)) return console_.lose_output();
    }
}

// Columns first to last of the row, into the window at its place.
bool ConsoleCells::write_cells(const TextScreen& screen, const SMALL_RECT& shown, int row, int first,
                               int last) {
    cells_.assign(static_cast<std::size_t>(last - first) + 1, CHAR_INFO{});
    for (int column = first; column <= last; ++column) {
        const ScreenCell& cell = screen.cell(row, column);
        CHAR_INFO& out = cells_[static_cast<std::size_t>(column - first)];
        out.Char.UnicodeChar = static_cast<wchar_t>(CP437_GLYPHS[cell.code]);
        out.Attributes = cell.attribute;
    }
    SMALL_RECT region{static_cast<SHORT>(shown.Left + first - 1), static_cast<SHORT>(shown.Top + row - 1),
                      static_cast<SHORT>(shown.Left + last - 1), static_cast<SHORT>(shown.Top + row - 1)};
    const COORD size{static_cast<SHORT>(last - first + 1), 1};
    return WriteConsoleOutputW(console_.output_, cells_.data(), size, COORD{0, 0}, &region) != FALSE;
}

void ConsoleCells::blank_window(const SMALL_RECT& shown) {
    const auto width = static_cast<DWORD>(width_of(shown));
    for (SHORT row = shown.Top; row <= shown.Bottom; ++row) {
        DWORD written = 0;
        const COORD start{shown.Left, row};
        if (FillConsoleOutputCharacterW(console_.output_, L' ', width, start, &written) == FALSE ||
            FillConsoleOutputAttribute(console_.output_, TEXT_ATTRIBUTE, width, start, &written) == FALSE)
            return console_.lose_output();
    }
}

// The renderer's sequences, with the cursor also shown and hidden through
// the console's cursor information (some consoles ignore the sequence).
class ConsoleSequences final : public Output {
public:
    ConsoleSequences(ConsoleSession& console, std::unique_ptr<Output> drawn)
        : console_(console), drawn_(std::move(drawn)) {}

    void follow(const TextScreen& screen) override { drawn_->follow(screen); }
    void present(const TextScreen& screen) override {
        drawn_->present(screen);
        console_.show_cursor(screen.cursor_visible());
    }
    void forget_shown() override { drawn_->forget_shown(); }
    void finish(const TextScreen& last, bool drawn) override { drawn_->finish(last, drawn); }
    void abandon(const TextScreen& shown, bool drawn) override { drawn_->abandon(shown, drawn); }

private:
    ConsoleSession& console_;
    std::unique_ptr<Output> drawn_;
};

ConsoleSession::ConsoleSession(const ConsoleOptions& options)
    : input_(GetStdHandle(STD_INPUT_HANDLE)),
      output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      decoder_(KeyDecoderOptions{DEFAULT_ERASE, true}) {
    console_input_ = GetConsoleMode(input_, &input_mode_found_) != FALSE;
    console_output_ = GetConsoleMode(output_, &output_mode_found_) != FALSE &&
                      GetConsoleCursorInfo(output_, &cursor_found_) != FALSE;
    take_output(options);
    take_input();
    handled_session.store(this);
    SetConsoleCtrlHandler(on_control_event, TRUE);
}

ConsoleSession::~ConsoleSession() {
    SetConsoleCtrlHandler(on_control_event, FALSE);
    handled_session.store(nullptr);
    give_back();
}

// Key events one by one: no line editing, no echo, Ctrl+C as a key, the
// window's size changes reported, no selection with the mouse (quick edit
// would hold the program while text is selected).
void ConsoleSession::take_input() {
    if (console_input_) SetConsoleMode(input_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
}

// The output chosen from what the console is and does: its sequences
// acting, its cells, a teletype's print, or the plain pages when standard
// output is redirected.
void ConsoleSession::take_output(const ConsoleOptions& options) {
    Surroundings around;
    around.input_terminal = console_input_;
    around.output_terminal = console_output_;
    around.options = options;
    if (console_output_) {
        // The sequences act, autowrap is off and a line feed does not return
        // the carriage: the terminal the renderer expects.
        const DWORD mode = (output_mode_found_ | ENABLE_PROCESSED_OUTPUT |
                            ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN) &
                           ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT);
        around.sequences_act = SetConsoleMode(output_, mode) != FALSE && virtual_terminal_acts();
    }
    choice_ = choose_output(around);
    if (console_output_ && choice_ != OutputChoice::screen) SetConsoleMode(output_, output_mode_found_);
    if (choice_ == OutputChoice::screen || choice_ == OutputChoice::cells) show_cursor(false);
    OutputPorts ports;
    ports.surface = this;
    ports.terminal_text = [this](std::string_view bytes) { write_sequences(bytes); };
    ports.standard_output = [this](std::string_view bytes) { write_plain(bytes); };
    ports.capabilities = TerminalCapabilities{false, true};
    ports.cells = [this] { return std::make_unique<ConsoleCells>(*this); };
    shown_by_ = make_output(choice_, std::move(ports));
    if (choice_ == OutputChoice::screen)
        shown_by_ = std::make_unique<ConsoleSequences>(*this, std::move(shown_by_));
}

// A console that acts on the sequences leaves its cursor where it was after
// a reset of the colours (SGR 0); one that prints them moved it on.
bool ConsoleSession::virtual_terminal_acts() {
    CONSOLE_SCREEN_BUFFER_INFO before{};
    CONSOLE_SCREEN_BUFFER_INFO after{};
    if (GetConsoleScreenBufferInfo(output_, &before) == FALSE) return false;
    const wchar_t reset[] = L"\x1b[m";
    DWORD written = 0;
    if (WriteConsoleW(output_, reset, 3, &written, nullptr) == FALSE) return false;
    if (GetConsoleScreenBufferInfo(output_, &after) == FALSE) return false;
    const bool acts = after.dwCursorPosition.X == before.dwCursorPosition.X &&
                      after.dwCursorPosition.Y == before.dwCursorPosition.Y;
    if (!acts) SetConsoleCursorPosition(output_, before.dwCursorPosition);
    return acts;
}

// Also called from the control handler's thread: it reads only what the
// constructor set.
void ConsoleSession::give_back() const {
    if (console_input_) SetConsoleMode(input_, input_mode_found_);
    if (console_output_) {
        SetConsoleMode(output_, output_mode_found_);
        SetConsoleCursorInfo(output_, &cursor_found_);
    }
}

bool ConsoleSession::handle_control_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT: {
            // No keys from the console: the event ends the program, as the
            // terminal's interrupt key does without a raw keyboard.
            if (!console_input_) end_now();
            // The key the event stands for, as the keyboard gives it.
            const INPUT_RECORD key =
                event == CTRL_C_EVENT
                    ? key_press_record('C', 0x2E, L'\x03', LEFT_CTRL_PRESSED)
                    : key_press_record(VK_CANCEL, 0x46, L'\0', LEFT_CTRL_PRESSED | ENHANCED_KEY);
            DWORD written = 0;
            WriteConsoleInputW(input_, &key, 1, &written);
            return true;
        }
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            end_now();
        default:
            return false;
    }
}

// The console given back and the program ended at once, with the status the
// system's own handler gives. Not left to that handler: where it does not
// end the program (Wine; a process started with Ctrl+C ignored), the program
// would run on with the console's modes already given back.
void ConsoleSession::end_now() const {
    give_back();
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    ExitProcess(STATUS_CONTROL_C_EXIT);  // not reached
}

std::optional<KeyStroke> ConsoleSession::take_key() {
    if (!keys_.empty()) {
        const KeyStroke key = keys_.front();
        keys_.pop_front();
        return key;
    }
    if (!console_input_) return decoder_.next(input_ended_);
    return std::nullopt;
}

unsigned ConsoleSession::wait_and_read() {
    if (console_input_) return read_console_events();
    read_plain_bytes();
    return 0;
}

unsigned ConsoleSession::read_console_events() {
    INPUT_RECORD records[EVENTS_AT_ONCE];
    DWORD count = 0;
    if (ReadConsoleInputW(input_, records, EVENTS_AT_ONCE, &count) == FALSE) {
        input_ended_ = true;
        return 0;
    }
    unsigned events = 0;
    for (DWORD i = 0; i < count; ++i) {
        const INPUT_RECORD& record = records[i];
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            events |= EVENT_RESIZED;
        } else if (record.EventType == KEY_EVENT) {
            const ConsoleKeyEvent event = key_event_of(record.Event.KeyEvent);
            if (const std::optional<KeyStroke> key = key_stroke_from_console_event(event))
                keys_.insert(keys_.end(), static_cast<std::size_t>(key_presses(event)), *key);
        }
    }
    return events;
}

void ConsoleSession::read_plain_bytes() {
    char bytes[BYTES_AT_ONCE];
    DWORD count = 0;
    // A pipe whose writer has gone fails with ERROR_BROKEN_PIPE: the end.
    if (ReadFile(input_, bytes, BYTES_AT_ONCE, &count, nullptr) == FALSE || count == 0) {
        input_ended_ = true;
        return;
    }
    decoder_.push(std::string_view(bytes, count));
}

void ConsoleSession::finish(const TextScreen& last, bool drawn) {
    shown_by_->finish(last, drawn);
    if (drawn && choice_ != OutputChoice::pages && waits_before_closing(company())) hold_window_open();
}

ConsoleCompany ConsoleSession::company() const {
    DWORD processes[2];
    // Wine's own loader exports its version; its console there is the Unix
    // terminal it was started from.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const bool wine = ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    return ConsoleCompany{GetConsoleProcessList(processes, 2), console_input_, console_output_, wine};
}

// Keys typed ahead are dropped: the last screen stays until a key is pressed
// after it, as the title says meanwhile.
void ConsoleSession::hold_window_open() {
    std::array<wchar_t, MAX_PATH> title{};
    const DWORD title_length = GetConsoleTitleW(title.data(), static_cast<DWORD>(title.size()));
    SetConsoleTitleW(WAITING_TITLE);
    FlushConsoleInputBuffer(input_);
    for (bool pressed = false; !pressed;) {
        INPUT_RECORD records[EVENTS_AT_ONCE];
        DWORD count = 0;
        if (ReadConsoleInputW(input_, records, EVENTS_AT_ONCE, &count) == FALSE || count == 0) break;
        for (DWORD i = 0; i < count; ++i)
            pressed = pressed || (records[i].EventType == KEY_EVENT &&
                                  key_stroke_from_console_event(key_event_of(records[i].Event.KeyEvent)));
    }
    if (title_length > 0) SetConsoleTitleW(title.data());
}

void ConsoleSession::abandon(const TextScreen& shown, bool drawn) { shown_by_->abandon(shown, drawn); }

// The output went away (the console closed, the pipe's reader gone): the
// program ends without another write.
void ConsoleSession::lose_output() {
    if (!lost_) write_error_ = errno_of(GetLastError());
    lost_ = true;
}

void ConsoleSession::say_error(std::string_view line) { say(StandardStream::error, line); }

TerminalSize ConsoleSession::size() const {
    const SMALL_RECT shown = window();
    return TerminalSize{height_of(shown), width_of(shown)};
}

// The console's cursor on the screen's cursor cell, when the window has it.
void ConsoleSession::place_cursor(const TextScreen& screen) {
    const SMALL_RECT shown = window();
    const int column = shown.Left + screen.cursor_column() - 1;
    const int row = shown.Top + screen.cursor_row() - 1;
    if (column > shown.Right || row > shown.Bottom) return;
    SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)});
}

void ConsoleSession::show_cursor(bool visible) {
    if (cursor_shown_ == visible) return;
    cursor_shown_ = visible;
    CONSOLE_CURSOR_INFO info = cursor_found_;
    if (info.dwSize == 0) info.dwSize = DEFAULT_CURSOR_SIZE;
    info.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(output_, &info);
}

void ConsoleSession::write_sequences(std::string_view bytes) {
    if (bytes.empty() || lost_) return;
    wide_.clear();
    append_utf16(bytes, wide_);
    const auto* text = reinterpret_cast<const wchar_t*>(wide_.data());
    std::size_t left = wide_.size();
    while (left > 0) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1U << 14));
        if (WriteConsoleW(output_, text, chunk, &written, nullptr) == FALSE || written == 0)
            return lose_output();
        text += written;
        left -= written;
    }
}

void ConsoleSession::write_plain(std::string_view bytes) {
    if (lost_) return;
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 16));
        if (WriteFile(output_, bytes.data(), chunk, &written, nullptr) == FALSE || written == 0)
            return lose_output();
        bytes.remove_prefix(written);
    }
}

SMALL_RECT ConsoleSession::window() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output_, &info) == FALSE)
        return SMALL_RECT{0, 0, SCREEN_COLUMNS - 1, SCREEN_ROWS - 1};
    return info.srWindow;
}

}  // namespace velorim
