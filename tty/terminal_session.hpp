// SPDX-License-Identifier: MIT
// The program's session on POSIX: the keys, the wait and the terminal, for
// the Pacer. It holds the Terminal when there is one to take (the keys come
// from it, or the screen is drawn on it; given back at the end), a KeyReader
// on standard input, and the one Output chosen at start (OutputChoice), with
// the descriptors its bytes go to. Standard input may be a pipe while the
// screen is drawn on the tty: the keys then follow the plain input rules (LF,
// CR LF or a lone CR is one Enter; nothing is settled by time). With no
// terminal at all no signal is handled.
//
// The wait lets the terminal's signals through and hands their events to the
// pacer: a stop gives the terminal back until the program is continued, then
// takes it again; a continue after a stop it did not see takes it again.
// The end of the input, a hang-up and a read error end the keys; a failed
// write leaves the output lost, and nothing more is written.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "console/drawn_output.hpp"
#include "console/output_choice.hpp"
#include "console/session.hpp"
#include "screen/renderer.hpp"
#include "tty/key_reader.hpp"
#include "tty/terminal.hpp"

namespace velorim {

// What the environment tells of the terminal: TERM, and whether XTERM_VERSION
// (set by xterm itself, not by the many terminals that only claim to be an
// xterm) and TMUX (set by tmux for the programs inside it) are there.
struct TerminalIdentity {
    std::string_view term;
    bool xterm_version = false;
    bool tmux = false;
};

// REP is used only where the terminal is known to have it: a real xterm
// (TERM xterm* with XTERM_VERSION), tmux (TERM tmux*, or screen* with TMUX),
// kitty (xterm-kitty), alacritty and foot. Elsewhere every cell is written.
TerminalCapabilities known_capabilities(const TerminalIdentity& identity);

// The descriptors of a session and what it does with them.
struct SessionSetup {
    int input_fd = 0;
    int output_fd = 1;
    // The controlling terminal, opened for the dialogue beside the pages (the
    // *_beside_pages choices); the session closes it. -1 for none.
    int terminal_fd = -1;
    bool keys_from_terminal = true;  // input_fd is a terminal: raw keys
    OutputChoice output = OutputChoice::screen;
    bool keypad_application = true;   // as TerminalSetup's
    bool line_feed_is_enter = false;  // as TerminalSetup's
};

class TerminalSession final : public Session, private DrawingSurface {
public:
    // Takes the terminal when the keys come from it or the screen is drawn
    // on it. The keys are read and the text written in charset.
    explicit TerminalSession(SessionSetup setup, TerminalCapabilities capabilities = {},
                             const Charset& charset = Charset());
    ~TerminalSession() override;
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    std::optional<KeyStroke> take_key() override { return keys_.take(); }
    bool keys_ended() const override { return keys_.ended(); }
    unsigned wait_and_read() override;

    Output& output() override { return *output_; }
    void stop_until_continued(const TextScreen* shown) override;
    void take_again() override;
    void finish(const TextScreen& last, bool drawn) override;
    void abandon(const TextScreen& shown, bool drawn) override;

    bool output_lost() const override;
    int write_error() const override;
    void say_error(std::string_view line) override { say_on_standard_error(line, charset_); }

private:
    // Text written to a descriptor that is not the drawn terminal: the pages,
    // a teletype's print.
    struct TextWriter {
        int fd = -1;
        bool lost = false;
        int error = 0;
        void write(std::string_view bytes);
    };

    // The terminal drawn on, for the output.
    TerminalSize size() const override { return terminal_->size(); }
    std::uint64_t setups_sent() const override { return terminal_->setups_sent(); }
    TerminalModes setup_modes() const override { return SETUP_LEAVES; }
    void write(std::string_view bytes) override;
    bool reachable() const override { return !terminal_->hung_up(); }

    // What the output writes while `last` runs (one write at most) goes out
    // with the terminal given back, for a while or for good, in one write.
    enum class Leaving : std::uint8_t { no, for_good, until_continued };
    template <typename Last>
    void leave(Leaving how, Last last);
    void leave_with(std::string_view bytes);

    int terminal_fd_;
    std::optional<Terminal> terminal_;
    KeyReader keys_;
    Charset charset_;
    TextWriter standard_output_;
    TextWriter terminal_text_;
    std::unique_ptr<Output> output_;
    Leaving leaving_ = Leaving::no;  // leave() is under way
    bool left_ = false;              // and the terminal was given back
};

}  // namespace velorim
