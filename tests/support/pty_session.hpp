// SPDX-License-Identifier: MIT
// A real program on a pseudo-terminal, for end-to-end tests.
//
// The program runs as a job under a tiny session leader, the way a shell runs
// it: the leader owns the pseudo-terminal as its controlling terminal, puts
// the program into a process group of its own in the foreground, forwards a
// hang-up to it, and reports each change of the program's state (stopped,
// continued, ended) through a pipe. So the program can really be stopped by
// SIGTSTP, which the system ignores for a process group without such a parent.
//
// Everything the program writes is fed into a VTermScreen, the terminal that
// the test looks at. Every wait polls with a bound and gives up at a deadline.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/vterm_screen.hpp"

namespace velorim::testing {

using namespace std::chrono_literals;
inline constexpr std::chrono::milliseconds PTY_TIMEOUT = 20s;

struct PtyOptions {
    int rows = 25;
    int columns = 80;
    // NAME=value settings put into the program's environment.
    std::vector<std::string> environment{"TERM=xterm-256color"};
    // Signals the program starts with ignored (as under nohup).
    std::vector<int> ignored_signals;
    // When set, standard input is a pipe that gives these bytes and then ends.
    std::optional<std::string> piped_input;
    // When set, standard output is a pipe, read into piped_output().
    bool piped_output = false;
    // When set, standard output is this file, created empty.
    std::optional<std::string> output_file;
    // Resource limits (RLIMIT_AS, RLIMIT_FSIZE...) set for the program alone.
    std::vector<std::pair<int, rlim_t>> limits;
    // The character set of the emulated terminal.
    TerminalCharset charset = TerminalCharset::utf8;
    // Typed before the program starts, under the terminal's first modes
    // (canonical, with echo and ICRNL), and taken in by the line discipline
    // before the program is started.
    std::string typed_before_start;
    // The arguments after the program's name.
    std::vector<std::string> arguments;
    // Standard descriptors (0 to 2) the program starts with closed.
    std::vector<int> closed_descriptors;
};

// How the program ended: its exit status, or the signal that ended it.
struct ProcessEnd {
    bool exited = false;
    int status = -1;
    int signal = 0;
};

class PtySession {
public:
    explicit PtySession(const std::string& program, PtyOptions options = {});
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Bytes as the user types them.
    void type(std::string_view bytes);
    // Reads the program's output until done() holds; false at the deadline.
    bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = PTY_TIMEOUT);
    bool wait_for_row(int row, std::string_view text, std::chrono::milliseconds timeout = PTY_TIMEOUT);
    // Until the program has ended (output read to its last byte).
    std::optional<ProcessEnd> wait_for_end(std::chrono::milliseconds timeout = PTY_TIMEOUT);
    bool wait_for_stop(std::chrono::milliseconds timeout = PTY_TIMEOUT);
    bool wait_for_continue(std::chrono::milliseconds timeout = PTY_TIMEOUT);

    VTermScreen& screen() { return screen_; }
    std::string row(int r) { return screen_.row(r); }
    const std::string& output() const { return output_; }
    const std::string& piped_output() const { return piped_output_; }

    // The terminal's new size: the emulator follows and the program gets
    // SIGWINCH.
    void resize(int rows, int columns);
    void send_signal(int signal_number);
    // The modes of the pseudo-terminal now, and as they were before the start.
    termios modes() const;
    const termios& modes_at_start() const { return modes_at_start_; }
    // Flow control on the program's side of the line, as Ctrl+S and Ctrl+Q
    // upstream would do it: while stopped, the program's writes to the
    // terminal wait.
    void stop_output();
    void resume_output();
    // While paused, the waits read nothing of the program's output (the
    // terminal's buffer fills up); they still see the program end.
    void pause_reading(bool paused) { reading_paused_ = paused; }
    // Closes the terminal's side: the line hangs up.
    void hang_up();
    // Closes the reading end of the piped standard output: the program's
    // next write there fails with EPIPE.
    void close_piped_output();
    // The CPU time (user and system) the program used, once it has ended.
    std::chrono::microseconds cpu_time() const { return cpu_time_; }

    pid_t pid() const { return program_; }

private:
    void read_reports();
    void pump(std::chrono::milliseconds slice);
    void handle_report(int status, long long cpu_microseconds);

    VTermScreen screen_;
    int master_ = -1;
    int reports_ = -1;  // the session leader's pipe
    int piped_ = -1;    // the program's standard output, when it is a pipe
    pid_t leader_ = -1;
    pid_t program_ = -1;
    termios modes_at_start_{};
    std::string output_;
    std::string piped_output_;
    bool output_ended_ = false;
    bool reading_paused_ = false;
    bool stopped_ = false;
    int continues_ = 0;
    std::optional<ProcessEnd> end_;
    std::chrono::microseconds cpu_time_{0};
};

// A shell command line run with pipes on its standard input and output: what
// it wrote there and its exit status.
struct PipedRun {
    std::string output;
    int status = -1;
};
PipedRun run_piped(const std::string& command_line);

}  // namespace velorim::testing
