// SPDX-License-Identifier: MIT
// The end of the program, the same on every platform: see program.hpp.
#include "console/program.hpp"

#include <cerrno>
#include <cstdio>
#include <exception>

namespace velorim {
namespace {

// A failure: the driver has the session give the screen back, then it is said.
int failed(SessionDriver& driver, const Console& console, Session& session, const char* what) {
    driver.abandon(console.screen());
    session.say_error("velorim: " + std::string(what) + "\n");
    return EXIT_SOFTWARE_FAULT;
}

const char* reason_for(int error) {
    switch (error) {
        case EPIPE:
            return "plus personne ne la lit";
        case ENOSPC:
            return "disque plein";  // the line stays within 80 columns
        case EFBIG:
            return "fichier trop grand";
        case EIO:
            return "erreur d'entr\u00E9e-sortie";
        case EBADF:
            return "elle est ferm\u00E9e";
        default:
            return nullptr;
    }
}

}  // namespace

int status_at_end(Session& session, int status) {
    // A failure is said as such, lost output or not.
    if (!session.output_lost() || status == EXIT_SOFTWARE_FAULT) return status;
    session.say_error(output_lost_line(session.write_error()));
    return EXIT_OUTPUT_LOST;
}

int failure_status(SessionDriver& driver, const Console& console, Session& session) {
    try {
        throw;
    } catch (const std::exception& error) {
        return failed(driver, console, session, error.what());
    } catch (...) {
        return failed(driver, console, session, "unexpected failure");
    }
}

int fault_status() {
    try {
        throw;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velorim: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "velorim: unexpected failure\n");
    }
    return EXIT_SOFTWARE_FAULT;
}

std::string output_lost_line(int error) {
    const char* const why = reason_for(error);
    std::string line = "velorim : \u00E9criture impossible sur la sortie standard (";
    line += why != nullptr ? std::string(why) : "erreur " + std::to_string(error);
    line += ")\n";
    return line;
}

}  // namespace velorim
