// SPDX-License-Identifier: MIT
// What the usage says alike on every platform: what the program does, its
// keys, and its options. Each platform's text puts its own usage line, its
// ways to quit, its exit statuses and where the detail is around them.
#pragma once

namespace velorim {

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

// Followed on the same line by where the detail is.
inline constexpr char HELP_OPTIONS[] =
    "Options :\n"
    "  -h, --help     affiche cette aide et termine\n"
    "  -V, --version  affiche la version et termine\n"
    "Tout autre argument est ignoré.";

}  // namespace velorim
