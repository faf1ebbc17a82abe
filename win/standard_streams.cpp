// SPDX-License-Identifier: MIT
// say on Windows. A console shows bytes through its code page (437 or 850,
// rarely UTF-8), so the program's words go to it as UTF-16 with
// WriteConsoleW; a pipe or a file takes the UTF-8 bytes themselves.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "console/program.hpp"
#include "screen/utf16.hpp"
#include "win/console_session.hpp"

namespace velorim {
namespace {

constexpr std::size_t AT_ONCE = 1U << 14;

bool write_console(HANDLE console, std::string_view utf8) {
    std::u16string wide;
    append_utf16(utf8, wide);
    const auto* text = reinterpret_cast<const wchar_t*>(wide.data());
    std::size_t left = wide.size();
    while (left > 0) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min(left, AT_ONCE));
        if (WriteConsoleW(console, text, chunk, &written, nullptr) == FALSE || written == 0) return false;
        text += written;
        left -= written;
    }
    return true;
}

bool write_bytes(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min(bytes.size(), AT_ONCE));
        if (WriteFile(file, bytes.data(), chunk, &written, nullptr) == FALSE || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

bool say(StandardStream stream, std::string_view utf8) {
    const HANDLE handle =
        GetStdHandle(stream == StandardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    DWORD mode = 0;
    const bool written =
        GetConsoleMode(handle, &mode) != FALSE ? write_console(handle, utf8) : write_bytes(handle, utf8);
    if (!written) errno = errno_of(GetLastError());  // for the line that says why
    return written;
}

}  // namespace velorim
