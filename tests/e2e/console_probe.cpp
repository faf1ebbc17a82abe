// SPDX-License-Identifier: MIT
// A small program on the console library for the end-to-end tests: it clears
// the screen, writes a title, a ruler that fills row 2 to column 80, a row of
// control codes that must show as glyphs and a help row, then shows each key
// as "key <code> <scan>" in hexadecimal on a row of its own. 'q' ends the
// program; 'e' reports run-time error 6 at position 12; 't' throws, as a
// fault in the program would. With PROBE_WAIT_FIRST set in its environment it
// waits for a key before it clears the screen it found.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "console/console.hpp"
#include "console/program.hpp"

namespace {

void show_key(velorim::Console& console, velorim::KeyStroke key) {
    char text[16];
    std::snprintf(text, sizeof text, "key %02X %02X", static_cast<unsigned>(key.code),
                  static_cast<unsigned>(key.scan));
    console.print_text(text);
    console.end_line();
}

void run_probe(velorim::Console& console) {
    console.start_console();
    if (std::getenv("PROBE_WAIT_FIRST") != nullptr) console.wait_key();
    console.clear_screen();
    console.print_text("console probe");
    console.end_line();
    console.print_text("12345678901234567890123456789012345678901234567890123456789012345678901234567890");
    console.print_text("codes: \x01\x07\x0d\x82\x88 end");
    console.end_line();
    console.print_text("q ends, e reports an error");
    console.end_line();
    for (;;) {
        const velorim::KeyStroke key = console.read_key();
        if (key.code == 'q') console.end_program();
        if (key.code == 'e') console.report_error(velorim::ERROR_OVERFLOW, 12);
        if (key.code == 't') throw std::runtime_error("probe failure");
        show_key(console, key);
    }
}

}  // namespace

int main() { return velorim::run_on_console(run_probe); }
