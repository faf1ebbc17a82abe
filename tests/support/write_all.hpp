// SPDX-License-Identifier: MIT
// All the bytes written to a descriptor, or an exception that fails the test.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

namespace velorim::testing {

inline void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count <= 0) throw std::system_error(errno, std::generic_category(), "writing the test's bytes");
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

}  // namespace velorim::testing
