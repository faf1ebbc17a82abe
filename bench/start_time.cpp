// SPDX-License-Identifier: MIT
// Start: from the fork that execs the program to its complete banner on the
// pseudo-terminal, for velorim and for a minimal C program that writes the
// same banner bytes, run after run in turn; and the peak resident memory of
// each.
//
//   start_time VELORIM BANNER_PEER [RUNS]
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "pty_program.hpp"

namespace velorim::bench {
namespace {

struct Start {
    double micros;
};

Start time_to_banner(const std::vector<std::string>& argv, std::size_t banner_size) {
    PtyProgram program(argv);
    std::size_t received = 0;
    while (received < banner_size) {
        const std::string bytes = program.read_some(std::chrono::milliseconds(20000));
        if (bytes.empty()) throw std::runtime_error("no banner");
        received += bytes.size();
    }
    const double micros = std::chrono::duration<double, std::micro>(Clock::now() - program.started()).count();
    program.type("2");  // ends the peer; velorim is ended by the destructor
    return Start{micros};
}

long peak_rss(const std::vector<std::string>& argv, std::size_t banner_size) {
    PtyProgram program(argv);
    std::size_t received = 0;
    while (received < banner_size) received += program.read_some(std::chrono::milliseconds(20000)).size();
    program.type(" 2\r");  // the peer ends at the first key; velorim's choice prompt is not reached
    ::kill(program.pid(), SIGTERM);
    return program.wait_end().ru_maxrss;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace
}  // namespace velorim::bench

int main(int argc, char** argv) {
    using namespace velorim::bench;
    if (argc < 3) {
        std::fprintf(stderr, "usage: start_time VELORIM BANNER_PEER [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::stoi(argv[3]) : 200;
    try {
        std::string banner;
        {
            PtyProgram velorim({argv[1]});
            banner = velorim.settle(0);
        }
        // The peer is given the banner to write; velorim no argument, which
        // it would read as a date.
        const std::vector<std::string> ours{argv[1]};
        const std::vector<std::string> theirs{argv[2], banner};
        std::vector<double> a, b;
        for (int i = 0; i < runs; ++i) {
            a.push_back(time_to_banner(ours, banner.size()).micros);
            b.push_back(time_to_banner(theirs, banner.size()).micros);
        }
        std::printf("start to complete banner (%zu bytes), %d runs each, microseconds:\n", banner.size(),
                    runs);
        std::printf("  velorim        median %7.1f\n", median(a));
        std::printf("  C program      median %7.1f\n", median(b));
        std::printf("  ratio of medians %.2f\n", median(a) / median(b));
        std::printf("peak resident memory at the banner: velorim %ld KiB, C program %ld KiB\n",
                    peak_rss(ours, banner.size()), peak_rss(theirs, banner.size()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "start_time: %s\n", error.what());
        return 1;
    }
}
