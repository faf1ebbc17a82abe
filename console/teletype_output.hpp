// SPDX-License-Identifier: MIT
// The display for a terminal that can only print (TERM=dumb: Emacs' shell, a
// serial line, a screen reader's dumb mode): the screens as a teletype would
// print them, with no control sequence but BS, LF and FF.
//
// After every console operation the new screen is compared with the last one
// and what changed is printed at once, so that a prompt is on the paper while
// the program waits for a key: the text as it is written, a line end as LF,
// typed characters as they are echoed, an erase (back, blank, back) as BS SP
// BS. Going back across a row end cannot be done on paper: the line is ended
// and the row is printed again up to the cursor, so that the entry shows
// whole. A clear prints the line holding a form feed that stands between the
// pages of the plain display. A scroll moves nothing: the paper scrolls by
// itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.hpp"
#include "screen/charset.hpp"

namespace velorim {

class TeletypeDisplay : public Display {
public:
    using Sink = std::function<void(std::string_view)>;

    // The text goes out in charset.
    explicit TeletypeDisplay(Sink sink, const Charset& charset = Charset())
        : sink_(std::move(sink)), charset_(charset) {}

    void update(const TextScreen& screen) override;
    void finish(const TextScreen& screen) override { update(screen); }

private:
    // Where the print head stands, as a cell of the last screen; column 81
    // is past the row's last cell, before the line end.
    struct Head {
        int row = 1;
        int column = 1;
    };

    void move_to(const TextScreen& screen, int row, int column);
    void print_cell(const TextScreen& screen, int row, int column);
    bool changed(const TextScreen& screen, int row, int column, std::uint64_t scrolls) const;

    Sink sink_;
    Charset charset_;
    TextScreen last_;
    Head head_;
    bool printed_ = false;  // something is on the paper
    std::string out_;
};

// The display of plain text out: a teletype's for a terminal that can only
// print, whole pages (PlainDisplay) for a pipe or a file.
std::unique_ptr<Display> text_display(TeletypeDisplay::Sink sink, const Charset& charset, bool teletype);

}  // namespace velorim
