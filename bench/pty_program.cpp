// SPDX-License-Identifier: MIT
#include "pty_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace velorim::bench {
namespace {

constexpr std::string_view MARK = "\x1b_bench-mark\x1b\\";  // an APC string no program here sends
// Each wait gets the full time for itself: settle and the read_to_mark it ends with both start a
// new deadline.
constexpr auto DEADLINE = std::chrono::seconds(20);

// Reports errno, so call it directly after the call that failed, before anything else can change
// errno.
[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// A file that cannot be opened gives an empty string. For a process that has gone, reads() then
// returns -1 and waiting_for_key() false.
std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void pause_briefly() { std::this_thread::sleep_for(std::chrono::microseconds(50)); }

}  // namespace

PtyProgram::PtyProgram(const std::vector<std::string>& argv, PtyOptions options) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    // The parent keeps the slave open for its whole life. It writes the marks there, and on Linux
    // reading the master would fail once the child had ended if no slave were open.
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) fail("openpty");
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        bool replaced = false;
        // Names are compared up to and including the '=', so an entry "TERM=x" replaces TERM but
        // leaves TERMINAL alone.
        for (const std::string& s : options.environment)
            replaced = replaced || entry.substr(0, entry.find('=') + 1) == s.substr(0, s.find('=') + 1);
        if (!replaced) env.emplace_back(entry);
    }
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    // args and envp only point into argv and env, which must stay unchanged until execve. They are
    // built before the fork, so the child has nothing left to do but system calls.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Taken before the fork, so times measured from here include creating the process and loading
    // the program.
    started_ = Clock::now();
    pid_ = ::fork();
    if (pid_ < 0) fail("fork");
    // The order matters: setsid makes the child a session leader without a terminal, which
    // TIOCSCTTY requires. The slave then becomes its controlling terminal, through which size
    // changes and terminal signals reach it.
    if (pid_ == 0) {
        ::setsid();
        ::ioctl(slave_, TIOCSCTTY, 0);
        ::dup2(slave_, 0);
        ::dup2(slave_, 1);
        ::dup2(slave_, 2);
        // If the slave is itself 0, 1 or 2, closing it would take away a standard stream.
        if (slave_ > 2) ::close(slave_);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    // The /proc checks look at watched_, while killing and waiting use pid_, the direct child.
    watched_ = pid_;
}

PtyProgram::~PtyProgram() {
    // Once the child has been waited for, its pid may belong to another process and must not be
    // killed.
    if (!ended_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ::close(slave_);
    ::close(master_);
}

void PtyProgram::type(std::string_view bytes) {
    // The terminal may accept only part of the bytes, so the rest is written in further rounds.
    while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("typing");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

long PtyProgram::reads() const {
    const std::string io = read_text("/proc/" + std::to_string(watched_) + "/io");
    // syscr counts the read system calls made so far. Without it the result is -1, which is below
    // any earlier count, so settle keeps waiting.
    const std::size_t at = io.find("syscr: ");
    return at == std::string::npos ? -1 : std::stol(io.substr(at + 7));
}

// Blocked in ppoll with a null time limit (its third argument).
bool PtyProgram::waiting_for_key() const {
    // The file gives the call's number and then its arguments in hexadecimal. For a process that
    // is running it holds no arguments: limit stays empty and the answer is false.
    std::istringstream call(read_text("/proc/" + std::to_string(watched_) + "/syscall"));
    long number = -1;
    std::string fds, count, limit;
    call >> number >> fds >> count >> limit;
    return number == SYS_ppoll && limit == "0x0";
}

std::string PtyProgram::read_to_mark() {
    // Written on the program's side of the terminal, so it lines up behind all output the program
    // has already sent.
    const ssize_t written = ::write(slave_, MARK.data(), MARK.size());
    if (written != static_cast<ssize_t>(MARK.size())) fail("writing the mark");
    std::string bytes;
    const Clock::time_point deadline = Clock::now() + DEADLINE;
    while (bytes.size() < MARK.size() || bytes.compare(bytes.size() - MARK.size(), MARK.size(), MARK) != 0) {
        if (Clock::now() > deadline) throw std::runtime_error("no mark from the terminal");
        char chunk[4096];
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("reading the terminal");
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    bytes.resize(bytes.size() - MARK.size());
    return bytes;
}

std::string PtyProgram::settle(long reads_before) {
    const Clock::time_point deadline = Clock::now() + DEADLINE;
    for (;;) {
        if (Clock::now() > deadline)
            throw std::runtime_error("the program did not settle: pid " + std::to_string(watched_) + ": " +
                                     read_text("/proc/" + std::to_string(watched_) + "/syscall"));
        int queued = 0;
        ::ioctl(slave_, FIONREAD, &queued);
        // All three are needed. Just after a key is typed the program may still be blocked in its
        // old ppoll, and once it has read the key it may still be drawing. If reads() was 7 before
        // the key, it must reach 8 and the program must block again. So take reads() before
        // calling type().
        if (queued == 0 && reads() > reads_before && waiting_for_key()) break;
        pause_briefly();
    }
    return read_to_mark();
}

// Makes one read of at most 4096 bytes, so it may return only part of the output. A timeout or a
// failed read gives an empty string.
std::string PtyProgram::read_some(std::chrono::milliseconds limit) {
    pollfd watch{master_, POLLIN, 0};
    std::string bytes;
    if (::poll(&watch, 1, static_cast<int>(limit.count())) <= 0) return bytes;
    char chunk[4096];
    const ssize_t n = ::read(master_, chunk, sizeof chunk);
    if (n > 0) bytes.assign(chunk, static_cast<std::size_t>(n));
    return bytes;
}

std::string PtyProgram::drain_to_end() {
    // The program's end: after it, only the mark is still to come.
    int status = 0;
    const Clock::time_point deadline = Clock::now() + DEADLINE;
    // wait4 with WNOHANG returns 0 while the child is still running, which lets the deadline be
    // checked. When the child has ended it also fills usage_, which wait_end returns later.
    while (::wait4(pid_, &status, WNOHANG, &usage_) == 0) {
        if (Clock::now() > deadline) throw std::runtime_error("the program did not end");
        pause_briefly();
    }
    ended_ = true;
    return read_to_mark();
}

rusage PtyProgram::wait_end() {
    int status = 0;
    // After drain_to_end the child has already been waited for and cannot be waited for again, so
    // the stored usage is returned. Otherwise this blocks, with no deadline, until the program
    // ends.
    if (!ended_) {
        ::wait4(pid_, &status, 0, &usage_);
        ended_ = true;
    }
    return usage_;
}

pid_t child_running(pid_t pid, const std::string& program) {
    // The exe links compared below hold resolved absolute paths, so the program's path is resolved
    // too. If that fails, the path is used as given.
    char* const resolved = ::realpath(program.c_str(), nullptr);
    const std::string wanted = resolved != nullptr ? resolved : program;
    std::free(resolved);
    const Clock::time_point deadline = Clock::now() + DEADLINE;
    for (;;) {
        // Read anew in each round: the child may not exist yet, or may not have reached its exec
        // and still show its parent's program. The file lists only children started by the main
        // thread.
        std::istringstream children(
            read_text("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
        for (pid_t child = -1; children >> child;) {
            char exe[4096];
            const std::string link = "/proc/" + std::to_string(child) + "/exe";
            const ssize_t n = ::readlink(link.c_str(), exe, sizeof exe);
            // readlink adds no terminating null, so the length comes from n.
            if (n > 0 && std::string(exe, static_cast<std::size_t>(n)) == wanted) return child;
        }
        if (Clock::now() > deadline) throw std::runtime_error("no child runs " + wanted);
        pause_briefly();
    }
}

}  // namespace velorim::bench
