// SPDX-License-Identifier: MIT
// The program in the web page: runs on a WebSession, shows the end on the
// page, and starts again on a fresh console when the user asks. It never
// returns: the page is the program's whole life.
#include "console/program.hpp"

#include <emscripten.h>

#include <exception>

#include "console/program_end.hpp"
#include "web/web_session.hpp"

// clang-format off
EM_JS(void, page_log_fault, (const char* what), {
    console.error('velorim: ' + UTF8ToString(what));
});
// clang-format on

namespace velorim {
namespace {

int run_once(WebSession& session, const std::function<void(Console&)>& body) {
    Console console(session, session);
    try {
        return run_to_end(console, body, [] {});
    } catch (const std::exception& error) {
        // Said on the browser's console; the page shows the end as any other.
        page_log_fault(error.what());
        return EXIT_SOFTWARE_FAULT;
    }
}

}  // namespace

int run_on_console(const std::function<void(Console&)>& body) {
    for (;;) {
        WebSession session;
        const int status = run_once(session, body);
        session.wait_for_new_start(status);
    }
}

}  // namespace velorim
