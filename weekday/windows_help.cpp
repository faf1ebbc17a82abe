// SPDX-License-Identifier: MIT
// The usage as velorim.exe gives it on Windows: no manual page and no
// signals there; the console's own ways to stop a program instead, and the
// exit statuses a Windows shell can see. Built everywhere, so that its tests
// run natively too; help_text returns it in a Windows build.
#include <string>

#include "weekday/command_line.hpp"
#include "weekday/help_parts.hpp"

namespace velorim {

std::string_view windows_help_text() {
    static const std::string text =
        std::string("Usage : velorim.exe [--help | --version]\n\n") + HELP_ABOUT +
        "Pour quitter : répondez 2 à « OUI (1) , NON (2) ? », ou fermez la fenêtre.\n"
        "Ctrl+C est ici une touche comme les autres ; Ctrl+Attn aussi, mais la\n"
        "console efface avant lui les touches tapées d'avance. Quand les touches\n"
        "viennent d'un tube ou d'un fichier, leur fin termine le programme, et\n"
        "Ctrl+C ou Ctrl+Attn l'arrête. Lancé d'un double-clic, il attend une touche\n"
        "avant que sa fenêtre se ferme.\n"
        "\n"
        "État de sortie :\n"
        "  0            fin normale (le choix 2, ou la fin des touches redirigées)\n"
        "  6            une valeur saisie est trop grande pour être gardée (Error 6)\n"
        "  70           erreur interne inattendue\n"
        "  74           l'écriture sur la console ou la sortie standard a échoué\n"
        "  -1073741510  arrêté par Ctrl+C ou Ctrl+Attn (touches redirigées)\n"
        "\n" +
        HELP_OPTIONS + " Le détail : README.txt, à côté du programme.\n";
    return text;
}

}  // namespace velorim
