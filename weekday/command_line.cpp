// SPDX-License-Identifier: MIT
#include "weekday/command_line.hpp"

#include "weekday/help_parts.hpp"

namespace velorim {

// Starts at 1 to pass over the program's name and stops at the first match: "velorim x -V --help"
// gives version. An empty span gives dialogue.
CommandLineRequest read_command_line(std::span<const char* const> arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        // A string_view must not be built from a null pointer, so a null argument becomes text
        // that matches no option.
        const std::string_view argument = arguments[i] != nullptr ? arguments[i] : "";
        if (argument == "--help" || argument == "-h") return CommandLineRequest::help;
        if (argument == "--version" || argument == "-V") return CommandLineRequest::version;
    }
    return CommandLineRequest::dialogue;
}

std::string_view help_text() {
#ifdef _WIN32
    return windows_help_text();
#else
    // Static because the returned string_view points into it after the call; it is built once, on
    // first use. The leading std::string is needed because two char arrays cannot be joined with
    // +.
    static const std::string text =
        std::string("Usage : velorim [--help | --version]\n\n") + HELP_ABOUT +
        "Pour quitter : répondez 2 à « OUI (1) , NON (2) ? ». Ctrl+C, Ctrl+Z, Ctrl+S et\n"
        "Ctrl+Q sont ici des touches comme les autres : elles n'arrêtent pas le\n"
        "programme. Sans terminal, la fin de l'entrée standard le termine aussi.\n"
        "\n"
        "État de sortie :\n"
        "  0        fin normale (le choix 2, ou la fin de l'entrée sans terminal)\n"
        "  6        une valeur saisie est trop grande pour être gardée (Error 6)\n"
        "  70       erreur interne inattendue\n"
        "  74       l'écriture sur le terminal ou la sortie standard a échoué\n"
        "  128 + n  arrêté par le signal n\n"
        "\n" +
        HELP_OPTIONS + " Le détail : man 6 velorim.\n";
    return text;
#endif
}

std::string version_text() { return std::string("velorim ") + VELORIM_VERSION + "\n"; }

}  // namespace velorim
