// SPDX-License-Identifier: MIT
// The heap allocations of velorim on a pseudo-terminal: bench/alloc_count (velorim
// with a counting allocator) typed to key by key, each key answered before the
// next is typed, for a number of question cycles; with --resize the terminal
// changes size (SIGWINCH) between every two keys. The counts for 1, 100 and
// 1000 cycles must be equal: nothing is allocated per question.
//
//   alloc_on_pty ALLOC_COUNT CYCLES [--resize]
#include <sys/ioctl.h>

#include <cstdio>
#include <regex>
#include <stdexcept>
#include <string>

#include "pty_program.hpp"

int main(int argc, char** argv) {
    using namespace velorim::bench;
    if (argc < 3) {
        std::fprintf(stderr, "usage: alloc_on_pty ALLOC_COUNT CYCLES [--resize]\n");
        return 2;
    }
    const int cycles = std::stoi(argv[2]);
    const bool resize = argc > 3 && std::string(argv[3]) == "--resize";
    try {
        std::string keys = " ";
        for (int i = 1; i <= cycles; ++i)
            keys += i < cycles ? "1999\r12\r25\r3\r1\r" : "1999\r12\r25\r3\r2\r";
        PtyProgram program({argv[1]});
        std::string output = program.settle(0);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (resize) {
                const winsize size{static_cast<unsigned short>(i % 2 == 0 ? 30 : 25),
                                   static_cast<unsigned short>(i % 2 == 0 ? 100 : 80), 0, 0};
                if (::ioctl(program.master(), TIOCSWINSZ, &size) != 0) throw std::runtime_error("TIOCSWINSZ");
            }
            const long reads = program.reads();
            program.type(std::string(1, keys[i]));
            output += i + 1 == keys.size() ? program.drain_to_end() : program.settle(reads);
        }
        std::smatch found;
        if (!std::regex_search(output, found, std::regex("allocations [0-9]+ \\(operator new [0-9]+\\)")))
            throw std::runtime_error("no count in the program's output");
        // Each size change is followed by a whole redraw, which begins by
        // erasing the display.
        std::size_t redraws = 0;
        for (std::size_t at = output.find("\x1b[2J"); at != std::string::npos;
             at = output.find("\x1b[2J", at + 1))
            ++redraws;
        std::printf("%s; %zu keys, %zu whole redraws\n", found.str().c_str(), keys.size(), redraws);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "alloc_on_pty: %s\n", error.what());
        return 1;
    }
}
