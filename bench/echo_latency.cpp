// SPDX-License-Identifier: MIT
// Echo latency: the time from writing a key into the pseudo-terminal to the
// first byte of its echo, for velorim at the year prompt and for a minimal
// raw-mode echo program, sample after sample in turn; and the CPU time each
// used per key over those samples.
//
//   echo_latency VELORIM ECHO_PEER [SAMPLES]
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pty_program.hpp"

namespace velorim::bench {
namespace {

double wait_first_byte(const PtyProgram& program, Clock::time_point typed) {
    pollfd watch{program.master(), POLLIN, 0};
    if (::poll(&watch, 1, 20000) != 1) throw std::runtime_error("no echo");
    return std::chrono::duration<double, std::micro>(Clock::now() - typed).count();
}

// The CPU time a process has used, in microseconds (/proc/PID/schedstat).
double cpu_micros(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double nanos = 0;
    if (!(in >> nanos)) throw std::runtime_error("no schedstat");
    return nanos / 1000;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(std::lround(p * static_cast<double>(v.size() - 1)))];
}

}  // namespace
}  // namespace velorim::bench

int main(int argc, char** argv) {
    using namespace velorim::bench;
    if (argc < 3) {
        std::fprintf(stderr, "usage: echo_latency VELORIM ECHO_PEER [SAMPLES]\n");
        return 2;
    }
    const int samples = argc > 3 ? std::stoi(argv[3]) : 500;
    try {
        PtyProgram velorim({argv[1]});
        velorim.settle(0);  // the banner
        long reads = velorim.reads();
        velorim.type(" ");
        velorim.settle(reads);  // the year prompt
        PtyProgram peer({argv[2]});
        peer.type("x");  // the peer is in raw mode once it has echoed this
        (void)peer.read_some(std::chrono::milliseconds(20000));

        std::vector<double> ours, theirs;
        const double ours_cpu = cpu_micros(velorim.pid());
        const double theirs_cpu = cpu_micros(peer.pid());
        for (int i = 0; i < samples; ++i) {
            reads = velorim.reads();
            Clock::time_point typed = Clock::now();
            velorim.type("1");
            ours.push_back(wait_first_byte(velorim, typed));
            velorim.settle(reads);
            reads = velorim.reads();
            velorim.type("\x7f");  // Backspace: the line stays short
            velorim.settle(reads);

            typed = Clock::now();
            peer.type("1");
            theirs.push_back(wait_first_byte(peer, typed));
            (void)peer.read_some(std::chrono::milliseconds(20000));
        }
        // velorim took two keys per sample (the digit and Backspace).
        const double ours_per_key = (cpu_micros(velorim.pid()) - ours_cpu) / (2.0 * samples);
        const double theirs_per_key = (cpu_micros(peer.pid()) - theirs_cpu) / samples;
        std::printf(
            "echo latency, %d keys each (microseconds from the key written to the first byte of its echo):\n",
            samples);
        std::printf("  velorim          median %7.1f  p90 %7.1f\n", percentile(ours, 0.5),
                    percentile(ours, 0.9));
        std::printf("  minimal echo     median %7.1f  p90 %7.1f\n", percentile(theirs, 0.5),
                    percentile(theirs, 0.9));
        std::printf("  ratio of medians %.2f\n", percentile(ours, 0.5) / percentile(theirs, 0.5));
        std::printf("CPU per key (schedstat): velorim %.1f us, minimal echo %.1f us, ratio %.2f\n",
                    ours_per_key, theirs_per_key, ours_per_key / theirs_per_key);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "echo_latency: %s\n", error.what());
        return 1;
    }
}
