// SPDX-License-Identifier: MIT
#include "weekday/command_line.hpp"

#include <vector>

#include "weekday/help_parts.hpp"

namespace velorim {
namespace {

// Turns the program's arguments into one request, and builds the usage, help and version texts.
// read_command_line walks the arguments once: options go to a Reader, which writes the teletype
// flag and the first mistake straight into the shared CommandLine and keeps a help or version
// request to itself, and the rest are gathered as date parts. Only after the walk is the request
// chosen, so a late mistake still overrides an earlier --help. usage_error_text then needs a line
// whose mistake has been filled in.
constexpr std::size_t DATE_ARGUMENTS = 3;

bool starts_number(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// A lone "-" and an empty argument are too short and count as date parts, and so does "-.5", by
// its second character.
bool is_option(std::string_view argument) {
    return argument.size() > 1 && argument[0] == '-' && !starts_number(argument[1]);
}

std::string quoted(std::string_view option) { return "\u00AB " + std::string(option) + " \u00BB"; }

struct OptionName {
    char letter;
    std::string_view name;
};

// Long names map to letters so that both spellings go through take() and obey the same platform
// rule.
constexpr OptionName OPTION_NAMES[] = {{'h', "--help"}, {'V', "--version"}, {'t', "--teletype"}};

// Reads the options into line; the first mistake ends the reading.
class Reader {
public:
    Reader(CommandLine& line, Platform platform) : line_(line), platform_(platform) {}

    void option(std::string_view argument) {
        // Letters of a group act from left to right until one is unknown: "-hx" asks for help,
        // then records the mistake for x, which wins.
        if (argument.starts_with("--")) return long_option(argument);
        for (const char letter : argument.substr(1)) {
            if (!take(letter)) return mistake("option inconnue " + quoted(std::string("-") + letter));
        }
    }

    bool mistaken() const { return !line_.mistake.empty(); }
    CommandLineRequest asked() const { return asked_; }

private:
    void long_option(std::string_view argument) {
        // Without "=", find gives npos and substr keeps the whole argument. "--help=x" is cut to
        // "--help"; the differing sizes then reveal the value.
        const std::string_view name = argument.substr(0, argument.find('='));
        for (const OptionName& option : OPTION_NAMES) {
            if (option.name != name) continue;
            if (name.size() != argument.size())
                return mistake("l'option " + quoted(name) + " ne prend pas de valeur");
            // When take() refuses the letter, as for --teletype on Windows, no later name matches
            // and the option is reported as unknown.
            if (take(option.letter)) return;
        }
        mistake("option inconnue " + quoted(name));
    }

    // False for a letter that is no option here.
    bool take(char letter) {
        switch (letter) {
            case 'h':
                ask(CommandLineRequest::help);
                return true;
            case 'V':
                ask(CommandLineRequest::version);
                return true;
            case 't':
                line_.teletype = platform_ == Platform::posix;
                return line_.teletype;
            default:
                return false;
        }
    }

    // The first of --help and --version is answered.
    void ask(CommandLineRequest request) {
        // The value dialogue means that nothing was asked yet, so "-hV" stays with help.
        if (asked_ == CommandLineRequest::dialogue) asked_ = request;
    }

    // The prefix makes the text non-empty whatever the detail, which mistaken() relies on.
    void mistake(std::string text) { line_.mistake = "velorim : " + std::move(text) + "\n"; }

    CommandLine& line_;
    Platform platform_;
    CommandLineRequest asked_ = CommandLineRequest::dialogue;
};

std::string count_mistake(std::size_t count) {
    return "velorim : " + std::to_string(count) + (count == 1 ? " argument" : " arguments") +
           " au lieu de 3 (ANN\u00C9E MOIS JOUR) ou d'aucun\n";
}

}  // namespace

CommandLine read_command_line(std::span<const char* const> arguments, Platform platform) {
    CommandLine line;
    Reader reader(line, platform);
    std::vector<std::string_view> date;
    bool options_ended = false;
    for (std::size_t i = 1; i < arguments.size() && !reader.mistaken(); ++i) {
        // A null argument is read as an empty one and still counts as a date part.
        const std::string_view argument = arguments[i] != nullptr ? arguments[i] : "";
        // Tested before is_option, which would also accept "--" and have it reported as unknown. A
        // second "--" is a date part.
        if (!options_ended && argument == "--") {
            options_ended = true;
        } else if (!options_ended && is_option(argument)) {
            reader.option(argument);
        } else {
            date.push_back(argument);
        }
    }
    // The order sets the priority: "1999 -h" answers help and its lone date part is never counted.
    // No date part at all leaves the default request, dialogue.
    if (reader.mistaken()) {
        line.request = CommandLineRequest::usage_error;
    } else if (reader.asked() != CommandLineRequest::dialogue) {
        line.request = reader.asked();
    } else if (date.size() == DATE_ARGUMENTS) {
        line.request = CommandLineRequest::weekday;
        // The count checked above is what keeps this copy within the three elements of line.date.
        std::copy(date.begin(), date.end(), line.date.begin());
    } else if (!date.empty()) {
        line.request = CommandLineRequest::usage_error;
        line.mistake = count_mistake(date.size());
    }
    return line;
}

std::string usage_error_text(const CommandLine& line, Platform platform) {
    // The mistake already ends in a line feed, so only the usage line gets one here.
    return line.mistake + (platform == Platform::windows ? WINDOWS_USAGE_LINE : USAGE_LINE) + "\n";
}

std::string_view help_text() {
#ifdef _WIN32
    return windows_help_text();
#else
    // Static because the returned view must outlive the call; the text is built once, at the first
    // call.
    static const std::string text =
        std::string(USAGE_LINE) + "\n\n" + HELP_ABOUT +
        "Pour quitter : répondez 2 à « OUI (1) , NON (2) ? ». Ctrl+C, Ctrl+Z, Ctrl+S et\n"
        "Ctrl+Q sont ici des touches comme les autres : elles n'arrêtent pas le\n"
        "programme. Sans terminal, la fin de l'entrée standard le termine aussi.\n"
        "\n" +
        HELP_ONE_SHOT +
        "\n"
        "État de sortie :\n"
        "  0        fin normale (choix 2, fin de l'entrée sans terminal, jour écrit)\n"
        "  1        date refusée (année hors de 1880 à 2036, ou jour introuvable)\n"
        "  6        une valeur saisie est trop grande pour être gardée (Error 6)\n"
        "  64       la ligne de commande est fausse\n"
        "  70       erreur interne inattendue\n"
        "  74       l'écriture sur le terminal ou la sortie standard a échoué\n"
        "  128 + n  arrêté par le signal n\n"
        "\n"
        "Options :\n"
        "  -t, --teletype  écrit ligne après ligne sans dessiner l'écran, même sur un\n"
        "                  terminal qui dessine : pour un lecteur d'écran ou une plage\n"
        "                  braille (comme TERM=dumb)\n" +
        HELP_OPTIONS + "\nLe détail : man 6 velorim.\n";
    return text;
#endif
}

std::string version_text() { return std::string("velorim ") + VELORIM_VERSION + "\n"; }

}  // namespace velorim
