// SPDX-License-Identifier: MIT
#include "weekday/command_line.hpp"

namespace velorim {

CommandLineRequest read_command_line(std::span<const char* const> arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i] != nullptr ? arguments[i] : "";
        if (argument == "--help" || argument == "-h") return CommandLineRequest::HELP;
        if (argument == "--version" || argument == "-V") return CommandLineRequest::VERSION;
    }
    return CommandLineRequest::DIALOGUE;
}

std::string_view help_text() {
    return "Usage : velorim [--help | --version]\n"
           "\n"
           "velorim dit quel jour de la semaine tombe une date de 1880 à 2036. Après\n"
           "l'écran de bienvenue (n'importe quelle touche), il demande l'année, le mois\n"
           "et le jour, puis répond par le nom du jour, de « dimanche » à « samedi ».\n"
           "\n"
           "Touches :\n"
           "  Entrée                 termine la saisie\n"
           "  Retour arrière, Ctrl+H, flèche gauche\n"
           "                         efface le dernier caractère\n"
           "  Échap                  efface toute la saisie\n"
           "  toute autre touche     est gardée dans la saisie (255 caractères au plus)\n"
           "\n"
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
           "\n"
           "Options :\n"
           "  -h, --help     affiche cette aide et termine\n"
           "  -V, --version  affiche la version et termine\n"
           "Tout autre argument est ignoré. Le détail : man 6 velorim.\n";
}

std::string version_text() { return std::string("velorim ") + VELORIM_VERSION + "\n"; }

}  // namespace velorim
