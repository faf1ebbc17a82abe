// SPDX-License-Identifier: MIT
// Why a write failed, as the errno that the line of a lost output names
// (console/program.hpp, output_lost_line): the reasons Windows gives for a
// pipe without a reader, a full disk and a closed handle, the rest an I/O
// error.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>

namespace velorim::win {

inline int errno_of(DWORD error) {
    switch (error) {
        case ERROR_NO_DATA:
        case ERROR_BROKEN_PIPE:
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

}  // namespace velorim::win
