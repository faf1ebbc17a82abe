// SPDX-License-Identifier: MIT
// The page's first screen, written into velorim.html when it is built: the
// program itself runs, built for Node.js from the same sources, on a console
// whose key source gives no key, so the dialogue runs up to its first wait
// (the banner) and ends there; the screen as it stands is printed as the
// page's #screen, its cursor in its attributes and its 25 rows one <div>
// each, in UTF-8, so that the page shows the banner before its WebAssembly
// has even been compiled. No copy of the banner's text is kept anywhere else.
#include <cstdio>
#include <string>

#include "console/console.hpp"
#include "screen/cp437.hpp"
#include "weekday/dialogue.hpp"

namespace velorim {
namespace {

class FirstWait final : public KeySource, public Display {
public:
    std::optional<KeyStroke> next_key() override { return std::nullopt; }
    void follow(const TextScreen& screen) override {
        if (!waited_) first_ = screen;
    }
    void finish(const TextScreen&) override { waited_ = true; }
    const TextScreen& first_screen() const { return first_; }

private:
    TextScreen first_;
    bool waited_ = false;
};

std::string html_row(const TextScreen& screen, int row) {
    std::string text = "<div>";
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const std::uint8_t code = shown_code(screen.cell(row, column).code);
        if (code == '<')
            text += "&lt;";
        else if (code == '&')
            text += "&amp;";
        else
            text += glyph_utf8(code);
    }
    return text + "</div>\n";
}

}  // namespace
}  // namespace velorim

int main() {
    using namespace velorim;
    FirstWait session;
    Console console(session, session);
    try {
        console.start_console();
        run_dialogue(console);
    } catch (const ProgramEnd&) {
        // no key came: the run ends at its first wait
    }
    const TextScreen& screen = session.first_screen();
    std::printf(
        "<div id=\"screen\" data-cursor-row=\"%d\" data-cursor-column=\"%d\" "
        "data-cursor-visible=\"%s\" data-ended=\"false\">\n",
        screen.cursor_row(), screen.cursor_column(), screen.cursor_visible() ? "true" : "false");
    for (int row = 1; row <= SCREEN_ROWS; ++row) std::fputs(html_row(screen, row).c_str(), stdout);
    return 0;
}
