// SPDX-License-Identifier: MIT
#include "support/pty_session.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "support/text_rows.hpp"

// Runs a program on a pseudo-terminal by way of two forks: the constructor forks a session leader,
// which forks the job and then sends the job's pid, followed by one Report per state change,
// through a pipe. On the test's side pump() is where the program's output and the reports come in:
// terminal bytes go to output_ and the emulator, and reports go through handle_report() into end_,
// stopped_ and continues_. The waits are loops around pump(), so this state stands still between
// calls and shows only what has been read so far.
extern char** environ;

namespace velorim::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Takes the reason from errno, so it has to follow the failed call directly, with no other system
// call in between.
[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// The environment of the test, with the given NAME=value settings in place of
// its own.
std::vector<std::string> environment_with(const std::vector<std::string>& settings) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        bool replaced = false;
        // The compared name includes its '=', so the setting TERM=xterm-256color replaces
        // TERM=vt100 but leaves TERMINFO=/x alone.
        for (const std::string& setting : settings)
            replaced =
                replaced || text.substr(0, text.find('=') + 1) == setting.substr(0, setting.find('=') + 1);
        if (!replaced) result.emplace_back(text);
    }
    result.insert(result.end(), settings.begin(), settings.end());
    return result;
}

// The result points into the strings themselves, so texts must outlive it and stay unchanged. The
// null pointer at the end is the terminator that execve expects of argv and envp.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// A change of the job's state as the session leader reports it; the CPU time
// counts only once the job has ended (wait4's resource usage).
struct Report {
    int status;
    long long cpu_microseconds;
};

// Set before the handler is installed: with 0 here, kill(-0) would signal the leader's own group.
// The minus sign addresses the job's whole process group, whose id is the job's pid.
volatile pid_t hang_up_target = 0;
extern "C" void forward_hang_up(int) { ::kill(-hang_up_target, SIGHUP); }

// Borrows everything from the constructor's locals. The pointers stay valid in both children
// because fork copies the address space.
struct Launch {
    int slave;
    int report;
    int input;   // -1: the terminal
    int output;  // -1: the terminal
    const char* path;
    char* const* argv;
    char* const* envp;
    const std::vector<int>* ignored;
    const std::vector<std::pair<int, rlim_t>>* limits;
    const std::vector<int>* closed;
};

// In the job's process, just before exec: a process group of its own in the
// foreground of the terminal, and the plain signal dispositions of a new job.
[[noreturn]] void start_job(const Launch& launch) {
    // After setpgid the job is in a background group, and tcsetpgrp from there raises SIGTTOU,
    // which would stop the job before it has begun. Blocking the signal lets the call go through.
    sigset_t tty_output;
    sigemptyset(&tty_output);
    sigaddset(&tty_output, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &tty_output, nullptr);
    ::setpgid(0, 0);
    ::tcsetpgrp(launch.slave, ::getpid());
    for (const int s :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGCHLD, SIGWINCH, SIGCONT})
        ::signal(s, SIG_DFL);
    // Comes after the reset to defaults, which would otherwise undo it. An ignored signal stays
    // ignored across execve.
    for (const int s : *launch.ignored) ::signal(s, SIG_IGN);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT ends it without a core file
    for (const auto& [resource, value] : *launch.limits) {
        const rlimit limit{value, value};
        ::setrlimit(resource, &limit);
    }
    // The signal mask also survives execve, so the program would start with SIGTTOU blocked if it
    // were not emptied here.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(launch.input >= 0 ? launch.input : launch.slave, STDIN_FILENO);
    ::dup2(launch.output >= 0 ? launch.output : launch.slave, STDOUT_FILENO);
    ::dup2(launch.slave, STDERR_FILENO);
    // The duplicates on 0 to 2 are what the program uses. The test for a number above 2 spares a
    // descriptor that is itself one of the standard three.
    if (launch.slave > STDERR_FILENO) ::close(launch.slave);
    if (launch.input > STDERR_FILENO) ::close(launch.input);
    if (launch.output > STDERR_FILENO) ::close(launch.output);
    // Has to follow the dup2 calls, which would open these descriptors again.
    for (const int fd : *launch.closed) ::close(fd);
    ::execve(launch.path, launch.argv, launch.envp);
    ::_exit(127);
}

// The session leader: owns the terminal, runs the job and reports on it.
[[noreturn]] void lead_session(const Launch& launch) {
    ::setsid();
    ::ioctl(launch.slave, TIOCSCTTY, 0);
    const pid_t job = ::fork();
    if (job == 0) start_job(launch);
    ::setpgid(job, job);
    // The job's group is set both here and in start_job, so it exists whichever process runs
    // first. The target is stored before the handler that reads it can run.
    hang_up_target = job;
    struct sigaction action {};
    action.sa_handler = forward_hang_up;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGHUP, &action, nullptr);
    ::close(launch.slave);
    if (launch.input >= 0) ::close(launch.input);
    // A copy of the write end kept here would hold the pipe open after the job has ended, and the
    // test would not see the end of the output until the leader had gone too.
    if (launch.output >= 0) ::close(launch.output);
    ::write(launch.report, &job, sizeof job);
    for (;;) {
        int status = 0;
        rusage usage{};
        // WUNTRACED and WCONTINUED make wait4 return for stops and continues as well, so the loop
        // goes round until the job has exited or been killed.
        if (::wait4(job, &status, WUNTRACED | WCONTINUED, &usage) < 0) {
            if (errno == EINTR) continue;
            ::_exit(1);
        }
        const auto microseconds = [](const timeval& t) {
            return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
        };
        const Report report{status, microseconds(usage.ru_utime) + microseconds(usage.ru_stime)};
        ::write(launch.report, &report, sizeof report);
        if (WIFEXITED(status) || WIFSIGNALED(status)) ::_exit(0);
    }
}

// Reads what is there; false at the end of the data or on an error.
bool drain(int fd, std::string& into, VTermScreen* screen) {
    std::array<char, 4096> buffer{};
    // Reads until nothing is left, so fd must be nonblocking or the last read would hang. EAGAIN
    // means that more may come and gives true; a closed pipe (0) or another error such as EIO
    // gives false.
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
            into.append(bytes);
            if (screen != nullptr) screen->feed(bytes);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return n < 0 && errno == EAGAIN;
        }
    }
}

// Typed on the terminal, then waited for until the line discipline holds a
// whole line of it (the bytes typed end with Enter).
void type_before_start(int master, int slave, std::string_view bytes) {
    if (::write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        fail("typing before the start");
    pollfd entry{slave, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(PTY_TIMEOUT.count())) != 1)
        throw std::runtime_error("the line typed before the start did not arrive");
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

// Returns only once the job's pid has arrived. The starting modes are read, and an early line is
// typed, before the first fork, so the program cannot have touched the terminal by then.
PtySession::PtySession(const std::string& program, PtyOptions options)
    : screen_(options.rows, options.columns, options.charset) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) fail("openpty");
    ::tcgetattr(master_, &modes_at_start_);
    if (!options.typed_before_start.empty()) type_before_start(master_, slave, options.typed_before_start);

    // Close-on-exec keeps the program from inheriting the write end, so the reader meets the end
    // of the pipe when the leader exits.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) fail("pipe");
    int input = -1;
    if (options.piped_input) {
        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0) fail("pipe");
        // Written before any reader is forked, so the bytes must fit into the pipe's buffer.
        // Closing the write end then gives the program its end of input right after them.
        if (::write(in[1], options.piped_input->data(), options.piped_input->size()) !=
            static_cast<ssize_t>(options.piped_input->size()))
            fail("filling the input pipe");
        ::close(in[1]);
        input = in[0];
    }

    // A pipe fills both entries, an output file just the second, and -1 in the second leaves
    // standard output on the terminal.
    int output[2] = {-1, -1};
    if (options.piped_output && ::pipe2(output, O_CLOEXEC) != 0) fail("pipe");
    if (options.output_file) {
        output[1] = ::open(options.output_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (output[1] < 0) fail("opening the output file");
    }

    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> environment = environment_with(options.environment);
    // Taken once both vectors are complete, since a later insertion could move the strings and
    // leave the pointers dangling.
    const std::vector<char*> argv = pointers_to(arguments);
    const std::vector<char*> envp = pointers_to(environment);
    const Launch launch{slave,           report[1],
                        input,           output[1],
                        program.c_str(), argv.data(),
                        envp.data(),     &options.ignored_signals,
                        &options.limits, &options.closed_descriptors};

    leader_ = ::fork();
    if (leader_ < 0) fail("fork");
    if (leader_ == 0) {
        ::close(master_);
        ::close(report[0]);
        // The child must not keep the reading end: the program gets EPIPE after
        // close_piped_output() just because no other reader is left.
        if (output[0] >= 0) ::close(output[0]);
        lead_session(launch);
    }
    ::close(slave);
    ::close(report[1]);
    if (input >= 0) ::close(input);
    // While the test held a write end itself, drain() would never see the end of the piped output.
    if (output[1] >= 0) ::close(output[1]);
    piped_ = output[0];
    if (piped_ >= 0) set_nonblocking(piped_);
    reports_ = report[0];
    set_nonblocking(master_);

    // The pipe still blocks here, and poll bounds the wait. The read asks for the size of a pid
    // alone, so a Report already queued behind it stays whole for read_reports().
    pollfd entry{reports_, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(PTY_TIMEOUT.count())) <= 0 ||
        ::read(reports_, &program_, sizeof program_) != sizeof program_)
        throw std::runtime_error("the session leader did not start the program");
    set_nonblocking(reports_);
}

PtySession::~PtySession() {
    // Once end_ is set the leader has reaped the job, and its pid may belong to another process.
    // SIGKILL also ends a program that is stopped.
    if (!end_ && program_ > 0) ::kill(program_, SIGKILL);
    if (leader_ > 0) {
        ::kill(leader_, SIGKILL);
        ::waitpid(leader_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (reports_ >= 0) ::close(reports_);
    if (piped_ >= 0) ::close(piped_);
}

void PtySession::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            // A write may take only part of the bytes: if 6 of 10 go in, the last 4 are tried on
            // the next round.
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            pump(10ms);  // the program reads; let its output through meanwhile
        } else if (!(n < 0 && errno == EINTR)) {
            fail("typing");
        }
    }
}

void PtySession::handle_report(int status, long long cpu_microseconds) {
    if (WIFSTOPPED(status)) stopped_ = true;
    if (WIFCONTINUED(status)) {
        stopped_ = false;
        ++continues_;
    }
    // An exit with status 3 becomes {true, 3, 0}; an end by SIGTERM becomes {false, -1, 15}.
    if (WIFEXITED(status)) end_ = ProcessEnd{true, WEXITSTATUS(status), 0};
    if (WIFSIGNALED(status)) end_ = ProcessEnd{false, -1, WTERMSIG(status)};
    if (end_) cpu_time_ = std::chrono::microseconds(cpu_microseconds);
}

void PtySession::read_reports() {
    Report report{};
    for (;;) {
        const ssize_t n = ::read(reports_, &report, sizeof report);
        // A Report is far smaller than PIPE_BUF, so the leader's write is atomic and a read yields
        // a whole one.
        if (n == sizeof report) {
            handle_report(report.status, report.cpu_microseconds);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n == 0) {  // the leader is gone
                ::close(reports_);
                // Takes the pipe out of pump()'s poll set, where a hung-up descriptor would be
                // ready at once on each call.
                reports_ = -1;
            }
            return;
        }
    }
}

// Waits at most one slice for something to happen, then drains each open source whether or not it
// was the one that woke poll; being nonblocking, an idle one costs nothing. Paused output is left
// out of the set, so a full terminal buffer does not cut the wait short.
void PtySession::pump(std::chrono::milliseconds slice) {
    std::array<pollfd, 3> entries{};
    nfds_t count = 0;
    const bool reading_output = master_ >= 0 && !output_ended_ && !reading_paused_;
    if (reading_output) entries[count++] = pollfd{master_, POLLIN, 0};
    if (piped_ >= 0) entries[count++] = pollfd{piped_, POLLIN, 0};
    if (reports_ >= 0) entries[count++] = pollfd{reports_, POLLIN, 0};
    if (::poll(entries.data(), count, static_cast<int>(slice.count())) <= 0) return;
    if (reading_output) {
        // EIO on the terminal's side: no writer is left.
        if (!drain(master_, output_, &screen_)) output_ended_ = true;
    }
    if (piped_ >= 0 && !drain(piped_, piped_output_, nullptr)) {
        ::close(piped_);
        piped_ = -1;
    }
    if (reports_ >= 0) read_reports();
}

bool PtySession::wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Tested before the deadline, so a timeout of 0 checks the present state once without
        // reading, and the last pump() is still followed by a check.
        if (done()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= 0ms) return false;
        pump(std::min(left, std::chrono::milliseconds(50)));
    }
}

bool PtySession::wait_for_row(int row, std::string_view text, std::chrono::milliseconds timeout) {
    return wait_until([&] { return trimmed(screen_.row(row)) == text; }, timeout);
}

std::optional<ProcessEnd> PtySession::wait_for_end(std::chrono::milliseconds timeout) {
    if (!wait_until([&] { return end_.has_value(); }, timeout)) return std::nullopt;
    // The program is gone: what it wrote is all in the terminal's buffer.
    const auto deadline = Clock::now() + timeout;
    // The end report can overtake output still in the buffer. Reading goes on until the terminal
    // reports its end or a 10 ms pump brings nothing new; the second case matters when a surviving
    // child of the program holds the terminal open.
    while (master_ >= 0 && !output_ended_ && !reading_paused_ && Clock::now() < deadline) {
        const std::size_t before = output_.size();
        pump(10ms);
        if (output_.size() == before) break;
    }
    return end_;
}

bool PtySession::wait_for_stop(std::chrono::milliseconds timeout) {
    // True at once if the program is already known to be stopped, since stopped_ holds until a
    // continue is reported.
    return wait_until([&] { return stopped_; }, timeout);
}

bool PtySession::wait_for_continue(std::chrono::milliseconds timeout) {
    // Counts from here, so a continue that an earlier pump() has already read does not satisfy
    // this wait.
    const int seen = continues_;
    return wait_until([&] { return continues_ > seen; }, timeout);
}

void PtySession::resize(int rows, int columns) {
    // What was written at the old size is read at the old size.
    for (std::size_t before = output_.size() + 1; before != output_.size();) {
        // Starting one above the size makes the loop run at least once. With 40 bytes read and 10
        // waiting, before goes 41, 40, 50, and the loop stops when a pump adds nothing.
        before = output_.size();
        pump(0ms);
    }
    screen_.resize(rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // Raises SIGWINCH in the foreground group, so the emulator is resized first and the program's
    // redraw meets the new size.
    if (::ioctl(master_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

void PtySession::send_signal(int signal_number) {
    // Goes to the program alone, not to its process group as a key such as Ctrl+C would.
    if (::kill(program_, signal_number) != 0) fail("kill");
}

termios PtySession::modes() const {
    termios modes{};
    if (::tcgetattr(master_, &modes) != 0) fail("tcgetattr");
    return modes;
}

namespace {

// The flow of the program's side, set through a descriptor of that side
// opened for the purpose (the test is no process of the terminal's session).
void set_flow(int master, int action) {
    const char* const name = ::ptsname(master);
    // O_NOCTTY keeps this open from making the terminal the test's own controlling terminal.
    const int side = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY) : -1;
    if (side < 0 || ::tcflow(side, action) != 0) fail("tcflow");
    ::close(side);
}

}  // namespace

void PtySession::stop_output() { set_flow(master_, TCOOFF); }
void PtySession::resume_output() { set_flow(master_, TCOON); }

void PtySession::hang_up() {
    ::close(master_);
    // The kernel sends SIGHUP to the session leader, whose handler passes it on to the job. With
    // -1 here, pump() and the destructor leave the terminal alone, while reports still arrive.
    master_ = -1;
}

void PtySession::close_piped_output() {
    if (piped_ >= 0) ::close(piped_);
    piped_ = -1;
}

PipedRun run_piped(const std::string& command_line) {
    PipedRun run;
    FILE* const pipe = ::popen(command_line.c_str(), "r");
    if (pipe == nullptr) fail("popen");
    std::array<char, 4096> buffer{};
    // Reads to the end before pclose, so a command with much output is not left blocked on a full
    // pipe.
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace velorim::testing
