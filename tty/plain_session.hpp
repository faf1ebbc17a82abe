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

#include "console/console.hpp"
#include "console/teletype_output.hpp"
#include "tty/key_reader.hpp"

namespace velorim {

class PlainSession : public KeySource, public Display {
public:
    // The text goes out in charset (none: UTF-8), as a teletype prints it
    // when standard output is a terminal that can only print (TERM=dumb).
    PlainSession(int input_fd, int output_fd, const Charset* charset = nullptr, bool teletype = false);
    PlainSession(const PlainSession&) = delete;
    PlainSession& operator=(const PlainSession&) = delete;

    std::optional<KeyStroke> next_key() override;

    void update(const TextScreen& screen) override { text_->update(screen); }
    void before_clear(const TextScreen& screen) override { text_->before_clear(screen); }
    void finish(const TextScreen& screen) override { text_->finish(screen); }

    bool output_lost() const { return lost_; }
    // The errno of the failed write.
    int write_error() const { return write_error_; }

private:
    KeyReader keys_;
    std::unique_ptr<Display> text_;
    bool lost_ = false;
    int write_error_ = 0;
};

}  // namespace velorim
