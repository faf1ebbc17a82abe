// SPDX-License-Identifier: MIT
// The Windows console's session on the console it is started in, without the
// dialogue: input records are written into the console's input as a keyboard
// would put them there (a repeat count, a release, a lone Shift, a change of
// the window's size, which draws the shown screen again, a code typed as Alt with keypad digits, F11,
// Ctrl+Left), then a Ctrl+C control event is raised (Wine raises no Ctrl+Break); the keys that the session
// reads and what it did to the console's modes and cursor go into the report file named on the command line,
// one line each. With "interrupted" after the report's name, standard input is
// a pipe: the session draws a screen, a Ctrl+C control event is raised, and
// the session must end the program (the report then says nothing more). With
// "held-open", the end of a window made for the program alone; with
// "scrolled", a draw after the window's origin moved.
#include <windows.h>

#include <array>
#include <cwchar>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/pacer.hpp"
#include "win/console_session.hpp"
#include "win/window_closing.hpp"

namespace {

INPUT_RECORD key(bool down, WORD repeat, WORD virtual_key, WORD scan, wchar_t character, DWORD state) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    record.Event.KeyEvent.wRepeatCount = repeat;
    record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
    record.Event.KeyEvent.wVirtualScanCode = scan;
    record.Event.KeyEvent.uChar.UnicodeChar = character;
    record.Event.KeyEvent.dwControlKeyState = state;
    return record;
}

INPUT_RECORD window_size(SHORT columns, SHORT rows) {
    INPUT_RECORD record{};
    record.EventType = WINDOW_BUFFER_SIZE_EVENT;
    record.Event.WindowBufferSizeEvent.dwSize = COORD{columns, rows};
    return record;
}

struct ConsoleState {
    DWORD input_mode = 0;
    DWORD output_mode = 0;
    CONSOLE_CURSOR_INFO cursor{};
};

ConsoleState console_state() {
    ConsoleState state;
    GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &state.input_mode);
    GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &state.output_mode);
    GetConsoleCursorInfo(GetStdHandle(STD_OUTPUT_HANDLE), &state.cursor);
    return state;
}

}  // namespace

// Keys from a pipe: the control event ends the program, the console given
// back. What follows is reached only if the program ran on.
int interrupted(std::ofstream& report) {
    velorim::ConsoleSession session;
    velorim::Pacer pacer(session);
    velorim::TextScreen screen;
    screen.clear_screen();
    screen.write_text("INTERRUPTED BY THE PROBE");
    pacer.update(screen);
    pacer.finish(screen);
    report << "screen shown\n" << std::flush;
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    Sleep(3000);
    report << "still running\n" << std::flush;
    return 0;
}

bool title_is(const wchar_t* expected) {
    std::array<wchar_t, MAX_PATH> title{};
    GetConsoleTitleW(title.data(), static_cast<DWORD>(title.size()));
    return std::wcscmp(title.data(), expected) == 0;
}

// The end of a window of the program's own: a key typed ahead is dropped;
// while it waits the title says so and the screen stays; a key typed then
// ends the wait, and the title comes back.
int held_open(std::ofstream& report) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    SetConsoleTitleW(L"probe");
    velorim::ConsoleSession session;
    velorim::Pacer pacer(session);
    velorim::TextScreen screen;
    screen.clear_screen();
    screen.write_text("HELD OPEN BY THE PROBE");
    pacer.update(screen);
    pacer.finish(screen);
    const INPUT_RECORD ahead = key(true, 1, 'A', 0x1E, L'a', 0);
    DWORD written = 0;
    WriteConsoleInputW(input, &ahead, 1, &written);
    std::thread typist([&] {
        Sleep(1000);
        report << "waiting, title " << (title_is(velorim::WAITING_TITLE) ? "says so" : "other") << "\n"
               << std::flush;
        const std::vector<INPUT_RECORD> later{key(true, 1, VK_SHIFT, 0x2A, 0, SHIFT_PRESSED),
                                              key(true, 1, 'Q', 0x10, L'q', 0)};
        DWORD typed = 0;
        WriteConsoleInputW(input, later.data(), static_cast<DWORD>(later.size()), &typed);
    });
    session.hold_window_open();
    report << "key taken\n" << std::flush;
    typist.join();
    report << "title " << (title_is(L"probe") ? "given back" : "other") << "\n";
    return 0;
}

// The window's origin moved (the user scrolled the buffer): the next draw
// is of the whole screen at the new place, not only of what changed.
int scrolled(std::ofstream& report) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    velorim::ConsoleSession session;
    velorim::TextScreen screen;
    screen.clear_screen();
    screen.write_text("DRAWN BEFORE THE MOVE");
    session.output().present(screen);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output, &info);
    constexpr SHORT DOWN = 10;
    if (info.dwSize.Y < info.srWindow.Bottom + 1 + DOWN)
        SetConsoleScreenBufferSize(output,
                                   COORD{info.dwSize.X, static_cast<SHORT>(info.srWindow.Bottom + 1 + DOWN)});
    SMALL_RECT moved = info.srWindow;
    moved.Top += DOWN;
    moved.Bottom += DOWN;
    if (SetConsoleWindowInfo(output, TRUE, &moved) == FALSE) {
        report << "window cannot move\n";
        return 0;
    }
    screen.write_text("!");
    session.output().present(screen);
    const std::wstring expected = L"DRAWN BEFORE THE MOVE!";
    std::wstring row(expected.size(), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(output, row.data(), static_cast<DWORD>(row.size()),
                                COORD{moved.Left, moved.Top}, &read);
    report << "row 1 at the new origin " << (row == expected ? "drawn whole" : "not drawn whole") << "\n";
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return 2;
    std::ofstream report(argv[1], std::ios::binary);
    if (argc == 3 && std::string_view(argv[2]) == "interrupted") return interrupted(report);
    if (argc == 3 && std::string_view(argv[2]) == "held-open") return held_open(report);
    if (argc == 3 && std::string_view(argv[2]) == "scrolled") return scrolled(report);
    if (argc == 3) return 2;
    const ConsoleState found = console_state();
    {
        velorim::ConsoleSession session;
        velorim::Pacer pacer(session);
        const ConsoleState taken = console_state();
        report << "drawing " << (session.shown_as() == velorim::OutputChoice::cells ? "cells" : "other")
               << "\n";
        report << "processed input " << ((taken.input_mode & ENABLE_PROCESSED_INPUT) != 0 ? "on" : "off")
               << "\n";
        report << "cursor " << (taken.cursor.bVisible != FALSE ? "shown" : "hidden") << "\n";

        // A screen to show: drawn before the session waits, and drawn whole
        // once more after the size event.
        velorim::TextScreen screen;
        screen.clear_screen();
        screen.write_text("SHOWN BY THE PROBE");
        pacer.update(screen);

        const std::vector<INPUT_RECORD> records{
            key(true, 3, 'A', 0x1E, L'a', 0),
            key(false, 1, 'A', 0x1E, L'a', 0),
            key(true, 1, VK_SHIFT, 0x2A, 0, SHIFT_PRESSED),
            window_size(80, 25),
            key(false, 1, VK_MENU, 0x38, L'\u00E9', 0),
            key(true, 1, VK_F11, 0x57, 0, 0),
            key(true, 1, VK_LEFT, 0x4B, 0, LEFT_CTRL_PRESSED | ENHANCED_KEY),
        };
        DWORD written = 0;
        WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), records.data(), static_cast<DWORD>(records.size()),
                           &written);
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        for (int i = 0; i < 7; ++i) {
            const std::optional<velorim::KeyStroke> key = pacer.next_key();
            if (!key) break;
            report << "key " << int{key->code} << " " << int{key->scan} << "\n" << std::flush;
        }
    }
    const ConsoleState left = console_state();
    const bool given_back = left.input_mode == found.input_mode && left.output_mode == found.output_mode &&
                            left.cursor.bVisible == found.cursor.bVisible &&
                            left.cursor.dwSize == found.cursor.dwSize;
    report << "given back " << (given_back ? "yes" : "no") << "\n";
    return 0;
}
