// SPDX-License-Identifier: MIT
// Whether velorim.exe waits for a key before its console window closes.
//
// A console that was made for this program alone (a double-click in the
// Explorer, a shortcut, `start` from another console) closes the moment the
// program ends, and the last screen with it. There the end waits for one key.
// Where a shell shares the console (cmd, PowerShell, Windows Terminal's tab)
// the window stays after the program, and nothing changes. Under Wine started
// from a Unix terminal the console is that terminal, which stays too.
// Pure: the facts come from the session (GetConsoleProcessList and friends).
#pragma once

#include <cstddef>

namespace velorim {

struct ConsoleCompany {
    // How many processes the console has attached, this one among them.
    std::size_t attached_processes = 0;
    bool keys_from_console = false;  // standard input is the console
    bool screen_on_console = false;  // standard output is the console
    bool unix_terminal = false;      // Wine's console on the terminal it was started from
};

// True when the window would close with the program and a key can be read
// from it to hold it open.
bool waits_before_closing(const ConsoleCompany& company);

// The console's title while it waits: the 25 rows are left as they are.
inline constexpr wchar_t WAITING_TITLE[] =
    L"velorim \u2014 appuyez sur une touche pour fermer la fen\u00EAtre";

}  // namespace velorim
