// SPDX-License-Identifier: MIT
// Bytes on the wire: the real velorim on an 80 x 25 pseudo-terminal through
// the reference session, key by key, beside ncurses drawing the very same
// screens and a lower bound for them.
//
//   wire_bytes VELORIM SESSION [--syscalls STRACE | --callgrind VALGRIND [PEER] | --per-screen]
//
// After each key the benchmark waits until the program is settled (it has
// read the key and waits for the next one), takes every byte it wrote and the
// screen libvterm shows from them. Those screens are drawn again with ncurses;
// its bytes go into a second libvterm, which must show the same screen after
// every frame. With --syscalls the program runs under strace instead and the
// system calls it makes for each key are counted. With --callgrind it runs
// under valgrind's callgrind, which writes its counts each time the program
// enters read(): the instructions from exec to the first read (the start, the
// banner drawn) and those of each key between two reads (from the read that
// takes it to the read that takes the next), by kind of key, the mean and the
// worst key beside it; the last key's run to the exit is shown apart. With
// PEER (bench/banner_peer.c) the start is compared with that minimal C
// program's, run the same way with the same first frame. With --per-screen the
// bytes of each screen are listed too, and the worst screens without REP are
// shown byte for byte beside ncurses' (WIRE_BYTES_SCREENS="0 21" shows those
// screens instead).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame.hpp"
#include "lower_bound.hpp"
#include "ncurses_peer.hpp"
#include "pty_program.hpp"
#include "tty/terminal.hpp"

namespace velorim::bench {
namespace {

// What the program sends once at its start and once at its end on an xterm,
// where the keypad's application mode is used.
const std::string SETUP = setup_sequences(true);
const std::string RESTORE = restore_sequences(true);

struct Session {
    std::vector<std::string> keys;   // keys[0] is empty: the banner, before any key
    std::vector<std::string> bytes;  // what the program wrote for each
    std::vector<long> writes;        // its write system calls for each
    std::vector<Frame> frames;
    long peak_rss_kib = 0;
};

Session run_velorim(const std::vector<std::string>& argv, const std::vector<std::string>& keys, bool traced,
                    bool xterm = false) {
    Session s;
    PtyOptions options;
    // XTERM_VERSION, as xterm sets it, is what lets the program use REP.
    if (xterm) options.environment.push_back("XTERM_VERSION=XTerm(379)");
    PtyProgram program(argv, options);
    if (traced) program.watch(child_running(program.pid(), argv.back()));
    testing::VTermScreen screen(ROWS, COLUMNS);
    const auto take = [&](const std::string& key, std::string bytes, long writes) {
        screen.feed(bytes);
        s.keys.push_back(key);
        s.bytes.push_back(std::move(bytes));
        s.writes.push_back(writes);
        s.frames.push_back(frame_of(screen));
    };
    take("", program.settle(0), -1);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const long reads = program.reads();
        program.type(keys[i]);
        const bool last = i + 1 == keys.size();
        take(keys[i], last ? program.drain_to_end() : program.settle(reads), -1);
    }
    s.peak_rss_kib = program.wait_end().ru_maxrss;
    return s;
}

std::size_t total(const std::vector<std::string>& parts) {
    return std::accumulate(parts.begin(), parts.end(), std::size_t{0},
                           [](std::size_t n, const std::string& p) { return n + p.size(); });
}

std::string key_kind(const std::string& key) {
    if (key == "\x7f") return "Backspace";
    if (key == "\r") return "Enter";
    if (key == "\x1b") return "Esc";
    return "character";
}

// Bytes as C escapes, so control functions can be read.
std::string escaped(const std::string& bytes) {
    std::string out;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == 0x1b) {
            out += "\\e";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\b') {
            out += "\\b";
        } else if (b < 0x20 || b == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", b);
            out += code;
        } else {
            out += ch;
        }
    }
    return out;
}

void per_screen_report(const Session& s, const Session& fallback, const NcursesRun& peer,
                       const std::vector<std::size_t>& bound) {
    const std::vector<std::size_t> plain_bound = lower_bound_bytes(s.frames, false);
    std::printf("screen key        REP no-REP ncurses bound no-REP-bound  no-REP-ncurses\n");
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < s.frames.size() && i < fallback.bytes.size(); ++i) {
        std::printf("%6zu %-9s %5zu %6zu %7zu %5zu %12zu %+6ld\n", i, escaped(s.keys[i]).c_str(),
                    s.bytes[i].size(), fallback.bytes[i].size(), peer.frames[i].size(), bound[i],
                    plain_bound[i],
                    static_cast<long>(fallback.bytes[i].size()) - static_cast<long>(peer.frames[i].size()));
        order.push_back(i);
    }
    std::printf("lower bound without REP: %zu bytes\n",
                std::accumulate(plain_bound.begin(), plain_bound.end(), std::size_t{0}));
    const auto excess = [&](std::size_t i) {
        return static_cast<long>(fallback.bytes[i].size()) - static_cast<long>(peer.frames[i].size());
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return excess(a) > excess(b); });
    order.resize(std::min<std::size_t>(order.size(), 8));
    if (const char* only = std::getenv("WIRE_BYTES_SCREENS")) {
        order.clear();
        std::istringstream in(only);
        for (std::size_t i; in >> i;) order.push_back(i);
    }
    for (const std::size_t i : order) {
        std::printf("screen %zu (%+ld):\n  no-REP  %s\n  ncurses %s\n", i, excess(i),
                    escaped(fallback.bytes[i]).c_str(), escaped(peer.frames[i]).c_str());
    }
}

int bytes_report(const Session& s, const Session& fallback, bool per_screen) {
    int fallback_mismatches = 0;
    for (std::size_t i = 0; i < s.frames.size() && i < fallback.frames.size(); ++i)
        fallback_mismatches += !s.frames[i].same_as(fallback.frames[i]);
    if (s.frames.size() != fallback.frames.size()) ++fallback_mismatches;
    const NcursesRun peer = draw_with_ncurses(s.frames);
    testing::VTermScreen mirror(ROWS, COLUMNS);
    mirror.feed(peer.start);
    int mismatches = 0;
    for (std::size_t i = 0; i < s.frames.size(); ++i) {
        mirror.feed(peer.frames[i]);
        if (!frame_of(mirror).same_as(s.frames[i])) {
            if (mismatches == 0) std::fprintf(stderr, "ncurses' screen differs after frame %zu\n", i);
            ++mismatches;
        }
    }
    const std::vector<std::size_t> bound = lower_bound_bytes(s.frames);
    const std::size_t velorim_bytes = total(s.bytes);
    const std::size_t ncurses_bytes = total(peer.frames);
    const std::size_t bound_bytes = std::accumulate(bound.begin(), bound.end(), std::size_t{0});

    std::map<std::string, std::pair<std::size_t, std::size_t>> by_kind;  // keys, bytes
    for (std::size_t i = 1; i < s.keys.size(); ++i) {
        auto& k = by_kind[key_kind(s.keys[i])];
        ++k.first;
        k.second += s.bytes[i].size();
    }
    std::printf("reference session: %zu keys, %zu screens, 80 x 25, TERM=xterm-256color\n", s.keys.size() - 1,
                s.frames.size());
    std::printf(
        "  velorim    %6zu bytes (all it wrote; %zu without its start and end sequences), REP known\n",
        velorim_bytes, velorim_bytes - SETUP.size() - RESTORE.size());
    // Like for like: all that each program wrote, or the frames of each alone.
    const std::size_t fallback_bytes = total(fallback.bytes);
    const std::size_t fallback_frames = fallback_bytes - SETUP.size() - RESTORE.size();
    const std::size_t ncurses_all = peer.start.size() + ncurses_bytes + peer.end.size();
    std::printf(
        "  velorim    %6zu bytes without REP (TERM=xterm-256color alone; %zu without its start and end)\n",
        fallback_bytes, fallback_frames);
    std::printf("  ncurses    %6zu bytes in its frames; with its start, %zu, and end, %zu: %zu\n",
                ncurses_bytes, peer.start.size(), peer.end.size(), ncurses_all);
    std::printf(
        "  velorim without REP / ncurses: %.3f with the start and end of each, %.3f their frames alone\n",
        static_cast<double>(fallback_bytes) / static_cast<double>(ncurses_all),
        static_cast<double>(fallback_frames) / static_cast<double>(ncurses_bytes));
    const std::vector<std::size_t> bound_without_repeat = lower_bound_bytes(s.frames, false);
    const std::size_t plain_bound_bytes =
        std::accumulate(bound_without_repeat.begin(), bound_without_repeat.end(), std::size_t{0});
    std::printf("  lower bound%6zu bytes with REP, %zu without\n", bound_bytes, plain_bound_bytes);
    std::printf("  velorim without REP / lower bound without REP = %.3f\n",
                static_cast<double>(total(fallback.bytes)) / static_cast<double>(plain_bound_bytes));
    // A bound that a screen goes below is no bound.
    int below_bound = 0;
    for (std::size_t i = 0; i < s.bytes.size() && i < fallback.bytes.size(); ++i)
        below_bound += (s.bytes[i].size() < bound[i]) + (fallback.bytes[i].size() < bound_without_repeat[i]);
    std::printf("  screens below the lower bound: %d\n", below_bound);
    std::printf("  velorim / ncurses     = %.3f (REP known; the start and end of each included)\n",
                static_cast<double>(velorim_bytes) / static_cast<double>(ncurses_all));
    std::printf("  velorim / lower bound = %.3f\n",
                static_cast<double>(velorim_bytes) / static_cast<double>(bound_bytes));
    std::printf("  banner: velorim %zu, ncurses %zu, lower bound %zu bytes\n", s.bytes[0].size(),
                peer.frames[0].size(), bound[0]);
    for (const auto& [kind, k] : by_kind)
        std::printf("  per %-9s key: velorim %.2f bytes (%zu keys)\n", kind.c_str(),
                    static_cast<double>(k.second) / static_cast<double>(k.first), k.first);
    std::printf(
        "  screens compared through libvterm: %zu; ncurses' different: %d; without REP different: %d\n",
        s.frames.size(), mismatches, fallback_mismatches);
    std::printf("  velorim peak resident memory: %ld KiB\n", s.peak_rss_kib);
    if (per_screen) per_screen_report(s, fallback, peer, bound);
    if (const char* dump = std::getenv("WIRE_BYTES_DUMP")) {
        std::ofstream out(dump);
        for (std::size_t i = 0; i < s.frames.size(); ++i)
            out << i << '\t' << s.bytes[i].size() << '\t' << peer.frames[i].size() << '\t' << bound[i]
                << '\n';
    }
    return mismatches == 0 && fallback_mismatches == 0 && below_bound == 0 ? 0 : 1;
}

// strace's log, one system call a line; a key's calls run from the read that
// took it to the read that takes the next one.
int syscall_report(const Session& s, const std::string& log_path) {
    std::ifstream log(log_path);
    std::vector<std::vector<std::string>> per_read;  // the calls from each read of the terminal on
    std::string line;
    while (std::getline(log, line)) {
        const std::string name = line.substr(0, line.find('('));
        if (name == "read" && line.rfind("read(0,", 0) == 0) per_read.emplace_back();
        if (!per_read.empty()) per_read.back().push_back(line);
    }
    if (per_read.size() != s.keys.size() - 1) {
        std::fprintf(stderr, "%zu reads of the terminal for %zu keys\n", per_read.size(), s.keys.size() - 1);
        return 1;
    }
    struct Tally {
        std::size_t keys = 0, calls = 0, reads = 0, writes = 0, most = 0, lone_echo = 0;
        std::map<std::string, std::size_t> names;
    };
    std::map<std::string, Tally> tallies;
    for (std::size_t i = 0; i < per_read.size(); ++i) {
        const std::string& key = s.keys[i + 1];
        Tally& t = tallies[i == 0 ? "banner key" : key_kind(key)];
        const auto& calls = per_read[i];
        ++t.keys;
        t.calls += calls.size();
        t.most = std::max(t.most, calls.size());
        for (const std::string& c : calls) {
            const std::string name = c.substr(0, c.find('('));
            ++t.names[name];
            t.reads += name == "read";
            t.writes += name == "write";
            if (name == "write" && c.rfind("write(1, \"" + key + "\", 1)", 0) == 0) ++t.lone_echo;
        }
    }
    std::printf("system calls per key (strace), %zu keys:\n", per_read.size());
    for (const auto& [kind, t] : tallies) {
        std::printf("  %-10s %3zu keys: %.2f calls per key (at most %zu): %.2f read, %.2f write",
                    kind.c_str(), t.keys, static_cast<double>(t.calls) / static_cast<double>(t.keys), t.most,
                    static_cast<double>(t.reads) / static_cast<double>(t.keys),
                    static_cast<double>(t.writes) / static_cast<double>(t.keys));
        for (const auto& [name, n] : t.names)
            if (name != "read" && name != "write")
                std::printf(", %.2f %s", static_cast<double>(n) / static_cast<double>(t.keys), name.c_str());
        if (kind == "character")
            std::printf("; the write is the character alone for %zu of them", t.lone_echo);
        std::printf("\n");
    }
    return 0;
}

// The instruction count of one callgrind dump ("summary:" or "totals:").
long long dump_instructions(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            return std::stoll(line.substr(line.find(':') + 1));
    throw std::runtime_error("no totals in " + path);
}

// The minimal C program's start on the same pseudo-terminal, under
// callgrind: from exec to its first read, having set raw mode and written
// the bytes velorim wrote before its first read.
long long peer_start(const std::string& valgrind, const std::string& peer, const std::string& first_frame) {
    const std::string out = "/tmp/wire_bytes_peer." + std::to_string(::getpid());
    {
        PtyProgram program({valgrind, "-q", "--tool=callgrind", "--dump-before=read",
                            "--callgrind-out-file=" + out, peer, first_frame});
        // It waits in read(), not in ppoll: its frame come whole is the sign.
        std::string shown;
        for (int tries = 0; shown.size() < first_frame.size() && tries < 100; ++tries)
            shown += program.read_some(std::chrono::milliseconds(100));
        if (shown != first_frame) throw std::runtime_error("the minimal C program wrote other bytes");
        program.type(" ");
        program.drain_to_end();
        program.wait_end();
    }
    const long long count = dump_instructions(out + ".1");
    std::remove((out + ".1").c_str());
    std::remove(out.c_str());
    return count;
}

int instructions_report(const Session& s, const std::string& out_prefix, long long& start) {
    // Dump 1 ends at the first read; dump k + 1 at the read after key k; the
    // last key's count is in the dump written at the exit.
    // WIRE_BYTES_KEEP keeps the dumps, for callgrind_annotate.
    const bool keep = std::getenv("WIRE_BYTES_KEEP") != nullptr;
    std::vector<long long> counts;
    for (std::size_t n = 1;; ++n) {
        const std::string path = out_prefix + "." + std::to_string(n);
        if (!std::ifstream(path)) break;
        counts.push_back(dump_instructions(path));
        if (!keep) std::remove(path.c_str());
    }
    if (std::ifstream(out_prefix)) {
        counts.push_back(dump_instructions(out_prefix));
        if (!keep) std::remove(out_prefix.c_str());
    }
    if (counts.size() != s.keys.size()) {
        std::fprintf(stderr, "%zu callgrind dumps for %zu keys and the start\n", counts.size(),
                     s.keys.size() - 1);
        return 1;
    }
    struct Tally {
        std::size_t keys = 0;
        long long total = 0, most = 0;
        std::size_t worst = 0;  // the key that took most
    };
    // Every key but the last is counted from the read that takes it to the
    // read of the next; the last one runs to the exit.
    std::map<std::string, Tally> tallies;
    Tally all;
    const std::size_t last = counts.size() - 1;
    for (std::size_t i = 1; i < counts.size(); ++i) {
        if (std::getenv("WIRE_BYTES_EACH"))
            std::printf("%zu %s %lld\n", i, escaped(s.keys[i]).c_str(), counts[i]);
        if (i == last) break;
        for (Tally* t : {&tallies[i == 1 ? "banner key" : key_kind(s.keys[i])], &all}) {
            ++t->keys;
            t->total += counts[i];
            if (counts[i] > t->most) t->worst = i;
            t->most = std::max(t->most, counts[i]);
        }
    }
    std::printf("instructions (callgrind), %zu keys:\n", counts.size() - 1);
    start = counts[0];
    std::printf("  start, from exec to the first read (banner drawn): %lld\n", counts[0]);
    const auto line = [&](const char* kind, const Tally& t) {
        std::printf("  %-10s %3zu keys: %8.0f per key on average, at most %lld (key %zu, %s)\n", kind, t.keys,
                    static_cast<double>(t.total) / static_cast<double>(t.keys), t.most, t.worst,
                    escaped(s.keys[t.worst]).c_str());
    };
    line("every key", all);
    for (const auto& [kind, t] : tallies) line(kind.c_str(), t);
    std::printf("  the last key, %s, from its read to the exit: %lld\n", escaped(s.keys[last]).c_str(),
                counts[last]);
    return 0;
}

}  // namespace
}  // namespace velorim::bench

int main(int argc, char** argv) {
    using namespace velorim::bench;
    const bool per_screen = argc == 4 && std::string_view(argv[3]) == "--per-screen";
    const bool with_peer = argc == 6 && std::string_view(argv[3]) == "--callgrind";
    if (argc != 3 && argc != 5 && !per_screen && !with_peer) {
        std::fprintf(stderr,
                     "usage: wire_bytes VELORIM SESSION [--syscalls STRACE | --callgrind VALGRIND [PEER] | "
                     "--per-screen]\n");
        return 2;
    }
    try {
        const std::vector<std::string> keys = read_session(argv[2]);
        if ((argc == 5 || argc == 6) && std::string_view(argv[3]) == "--callgrind") {
            const std::string out = "/tmp/wire_bytes_callgrind." + std::to_string(::getpid());
            const Session s = run_velorim({argv[4], "-q", "--tool=callgrind", "--dump-before=read",
                                           "--callgrind-out-file=" + out, argv[1]},
                                          keys, false);
            long long start = 0;
            const int status = instructions_report(s, out, start);
            if (argc == 6) {
                const long long peer = peer_start(argv[4], argv[5], s.bytes[0]);
                std::printf(
                    "  minimal C program (bench/banner_peer.c), raw mode and the same %zu bytes, from exec "
                    "to its first read: %lld; velorim's start / its = %.3f\n",
                    s.bytes[0].size(), peer, static_cast<double>(start) / static_cast<double>(peer));
            }
            return status;
        }
        if (argc == 5) {
            const std::string log = "/tmp/wire_bytes_strace." + std::to_string(::getpid());
            const Session s = run_velorim({argv[4], "-qq", "-o", log, argv[1]}, keys, true);
            const int status = syscall_report(s, log);
            std::remove(log.c_str());
            return status;
        }
        return bytes_report(run_velorim({argv[1]}, keys, false, true), run_velorim({argv[1]}, keys, false),
                            per_screen);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "wire_bytes: %s\n", error.what());
        return 1;
    }
}
