// SPDX-License-Identifier: MIT
// say through C's streams, for every platform whose terminal reads the bytes
// as they are (a Windows console does not: win/ says it its own way).
#include <cstdio>

#include "console/program.hpp"

namespace velorim {

bool say(StandardStream stream, std::string_view utf8) {
    std::FILE* const file = stream == StandardStream::output ? stdout : stderr;
    const bool written = std::fwrite(utf8.data(), 1, utf8.size(), file) == utf8.size();
    return std::fflush(file) == 0 && written;
}

}  // namespace velorim
