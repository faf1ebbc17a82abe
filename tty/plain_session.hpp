// SPDX-License-Identifier: MIT
// The program's session when neither standard input nor standard output is a
// terminal: keys from standard input's bytes by the plain input rules (LF,
// CR LF or a lone CR is one Enter; nothing is settled by time), the screens
// out as plain text (PlainDisplay), or printed as on a teletype where standard
// output is a terminal that can only print. No terminal is taken and no signal is
// handled. A failed write ends the keys, as on a terminal, and nothing more
// is written.
#pragma once

#include <memory>
#include <optional>

#include "console/session.hpp"
#include "console/teletype_output.hpp"
#include "tty/key_reader.hpp"
#include "tty/terminal.hpp"

namespace velorim {

class PlainSession final : public Session {
public:
    // The text goes out in charset (none: UTF-8), as a teletype prints it
    // when standard output is a terminal that can only print (TERM=dumb).
    PlainSession(int input_fd, int output_fd, const Charset* charset = nullptr, bool teletype = false);
    PlainSession(const PlainSession&) = delete;
    PlainSession& operator=(const PlainSession&) = delete;

    std::optional<KeyStroke> take_key() override { return keys_.take(); }
    bool keys_ended() const override { return keys_.ended(); }
    unsigned wait_and_read() override;

    void follow(const TextScreen& screen) override { text_->update(screen); }
    void draw(const TextScreen& /*screen*/) override {}
    void finish(const TextScreen& last, bool /*drawn*/) override { text_->finish(last); }
    void abandon(const TextScreen& /*shown*/, bool /*drawn*/) override {}

    bool output_lost() const override { return lost_; }
    int write_error() const override { return write_error_; }
    void say_error(std::string_view line) override { say_on_standard_error(line, charset_); }

private:
    KeyReader keys_;
    const Charset* charset_;
    std::unique_ptr<Display> text_;
    bool lost_ = false;
    int write_error_ = 0;
};

}  // namespace velorim
