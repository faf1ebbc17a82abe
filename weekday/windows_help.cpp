// SPDX-License-Identifier: MIT
// The usage as velorim.exe gives it on Windows: no manual page, no signals
// and no teletype there; the console's own ways to stop a program instead,
// and the exit statuses a Windows shell can see. Built everywhere, so that
// its tests run natively too; help_text returns it in a Windows build.
#include <string>

#include "weekday/command_line.hpp"
#include "weekday/help_parts.hpp"

namespace velorim {

std::string_view windows_help_text() {
    static const std::string text =
        std::string(WINDOWS_USAGE_LINE) + "\n\n" + HELP_ABOUT +
        "Pour quitter : répondez 2 à « OUI (1) , NON (2) ? », ou fermez la fenêtre.\n"
        "Ctrl+C est ici une touche comme les autres ; Ctrl+Attn aussi, mais la\n"
        "console efface avant lui les touches tapées d'avance. Quand les touches\n"
        "viennent d'un tube ou d'un fichier, leur fin termine le programme, et\n"
        "Ctrl+C ou Ctrl+Attn l'arrête. Lancé d'un double-clic, il attend une touche\n"
        "avant que sa fenêtre se ferme.\n"
        "\n" +
        HELP_ONE_SHOT +
        "\n"
        "État de sortie :\n"
        "  0            fin normale (choix 2, fin des touches redirigées, jour écrit)\n"
        "  1            date refusée (année hors de 1880 à 2036, ou jour introuvable)\n"
        "  6            une valeur saisie est trop grande pour être gardée (Error 6)\n"
        "  64           la ligne de commande est fausse\n"
        "  70           erreur interne inattendue\n"
        "  74           l'écriture sur la console ou la sortie standard a échoué\n"
        "  -1073741510  arrêté par Ctrl+C ou Ctrl+Attn (touches redirigées)\n"
        "\n"
        "Options :\n" +
        HELP_OPTIONS + "\nLe détail : README.txt, à côté du programme.\n";
    return text;
}

}  // namespace velorim
