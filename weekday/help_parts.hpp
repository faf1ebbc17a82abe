// SPDX-License-Identifier: MIT
// What the usage says alike on every platform: what the program does, its
// keys, the date on the command line, and its options. Each platform's text
// puts its own usage line, its ways to quit, its exit statuses and where the
// detail is around them.
#pragma once

namespace velorim {

// The first line of the usage, and the last of a usage error.
inline constexpr char USAGE_LINE[] = "Usage : velorim [-t] [ANNÉE MOIS JOUR] | -h | -V";
inline constexpr char WINDOWS_USAGE_LINE[] = "Usage : velorim.exe [ANNÉE MOIS JOUR] | -h | -V";

inline constexpr char HELP_ABOUT[] =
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
    "\n";

inline constexpr char HELP_ONE_SHOT[] =
    "Avec ANNÉE MOIS JOUR, il écrit le nom du jour seul sur une ligne, sans\n"
    "dialogue (« velorim 1999 12 25 » écrit « samedi »). Les nombres s'écrivent\n"
    "comme dans le dialogue (« &H7CF » vaut 1999) ; une date refusée écrit le\n"
    "refus du dialogue sur la sortie d'erreur.\n";

// The last lines of the options.
inline constexpr char HELP_OPTIONS[] =
    "  -h, --help      affiche cette aide et termine\n"
    "  -V, --version   affiche la version et termine\n";

}  // namespace velorim
