// SPDX-License-Identifier: MIT
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1  // NOLINT(bugprone-reserved-identifier): ncursesw wide API
#endif
// Has to come before curses.h, which declares the wide-character calls used here (setcchar,
// mvadd_wchnstr) only when this is set.
#define NCURSES_WIDECHAR 1
#include "ncurses_peer.hpp"

#include <fcntl.h>
#include <ncursesw/curses.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace velorim::bench {
namespace {

constexpr std::string_view MARK = "\x1b_bench-mark\x1b\\";

// Everything the slave side got before the mark, which is written after it.
std::string read_to_mark(int master, int slave) {
    // The mark goes through the same slave as ncurses' flushed output, so once it arrives
    // everything sent earlier has been read. Nothing reads the master while ncurses draws: a
    // frame's bytes wait in the pseudo-terminal until this call.
    if (::write(slave, MARK.data(), MARK.size()) != static_cast<ssize_t>(MARK.size()))
        throw std::system_error(errno, std::generic_category(), "writing the mark");
    std::string bytes;
    // The size is tested first because compare would throw on a start position that has wrapped
    // below zero.
    while (bytes.size() < MARK.size() || bytes.compare(bytes.size() - MARK.size(), MARK.size(), MARK) != 0) {
        char chunk[4096];
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n <= 0) throw std::system_error(errno, std::generic_category(), "reading ncurses' output");
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    bytes.resize(bytes.size() - MARK.size());
    return bytes;
}

void draw(const Frame& frame) {
    cchar_t row[COLUMNS];
    for (int r = 1; r <= ROWS; ++r) {
        for (int c = 1; c <= COLUMNS; ++c) {
            // setcchar takes a null-terminated wide string, even for one character.
            const wchar_t text[2] = {static_cast<wchar_t>(frame.at(r, c)), L'\0'};
            setcchar(&row[c - 1], text, A_NORMAL, 0, nullptr);
        }
        // Frames count from 1 and ncurses from 0. This call neither wraps nor moves on past the
        // text, so the last cell of row 25 can be filled without a scroll.
        mvadd_wchnstr(r - 1, 0, row, COLUMNS);
    }
    curs_set(frame.cursor_visible ? 1 : 0);
    // Comes after the rows, since mvadd_wchnstr moves the cursor too, and before refresh, which
    // leaves the terminal's cursor where stdscr has it.
    move(frame.cursor_row - 1, frame.cursor_column - 1);
    refresh();
}

}  // namespace

NcursesRun draw_with_ncurses(const std::vector<Frame>& frames) {
    // ncursesw takes its character encoding from the locale, so this must be set before newterm.
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) throw std::runtime_error("no C.UTF-8 locale");
    winsize size{};
    size.ws_row = ROWS;
    size.ws_col = COLUMNS;
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
    // Each stream owns a duplicate, so fclose leaves the slave itself open for the marks.
    FILE* out = ::fdopen(::dup(slave), "w");
    FILE* in = ::fdopen(::dup(slave), "r");

    NcursesRun run;
    SCREEN* screen = newterm("xterm-256color", out, in);
    if (screen == nullptr) throw std::runtime_error("newterm failed");
    raw();
    noecho();
    nonl();
    idlok(stdscr, TRUE);  // lets ncurses scroll rows with the terminal's own line operations
    refresh();            // its start: the modes and the first clear of the screen
    run.start = read_to_mark(master, slave);
    for (const Frame& frame : frames) {
        draw(frame);
        run.frames.push_back(read_to_mark(master, slave));
    }
    endwin();
    // Read before delscreen and the fclose calls, so that it holds what endwin sent and nothing
    // from the clean-up.
    run.end = read_to_mark(master, slave);
    delscreen(screen);
    std::fclose(out);
    std::fclose(in);
    ::close(slave);
    ::close(master);
    return run;
}

}  // namespace velorim::bench
