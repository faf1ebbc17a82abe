// SPDX-License-Identifier: MIT
// A program run on a pseudo-terminal for the benchmarks, with a way to know
// exactly when it has answered a key, without waiting on time.
//
// The program is the leader of a session of its own with the pseudo-terminal
// as controlling terminal, as under a terminal emulator. The benchmark keeps
// both sides open. "Settled" means: the program has read everything typed
// (its read count went up and the terminal's input queue is empty) and it is
// blocked in ppoll without a time limit, that is, waiting for the next key.
// Its writes are then all done; a mark written by the benchmark on the slave
// side after them comes out of the master side after them too, so reading up
// to the mark gives every byte the program wrote for that key.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace velorim::bench {

using Clock = std::chrono::steady_clock;

struct PtyOptions {
    int rows = 25;
    int columns = 80;
    std::vector<std::string> environment{"TERM=xterm-256color", "LC_ALL=C.UTF-8"};
};

class PtyProgram {
public:
    PtyProgram(const std::vector<std::string>& argv, PtyOptions options = {});
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    pid_t pid() const { return pid_; }
    int master() const { return master_; }
    Clock::time_point started() const { return started_; }

    void type(std::string_view bytes);
    // Waits until the program is settled after `reads_before` reads (see
    // above) and returns what it wrote since the last call.
    std::string settle(long reads_before);
    // The number of read system calls the program has made.
    long reads() const;
    // Reads until the program has closed the terminal or ended; returns the rest.
    std::string drain_to_end();
    // Waits for the program's end: its resource use (peak RSS in ru_maxrss).
    rusage wait_end();
    // Reads what has come, waiting at most `limit` for the first byte.
    std::string read_some(std::chrono::milliseconds limit);

    // The pid whose system calls are watched (a child when the program is a
    // tracer such as strace).
    void watch(pid_t watched) { watched_ = watched; }

private:
    bool waiting_for_key() const;
    std::string read_to_mark();

    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    pid_t watched_ = -1;
    bool ended_ = false;
    rusage usage_{};
    Clock::time_point started_;
};

// The child of pid that runs program (a tracer may start others first to
// probe the system), waiting until it exists.
pid_t child_running(pid_t pid, const std::string& program);

}  // namespace velorim::bench
