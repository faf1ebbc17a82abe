// SPDX-License-Identifier: MIT
// Every text that the weekday finder shows, as constant code page 437 data
// ("\202" is é, "\210" is ê): the banner, the four prompts, the refusal, the
// line for a day without a weekday, the closing question and the reminder;
// and the position that each entry's overflow report names.
//
// A shown text is a Line: print_text, then end_line; an empty text in a list
// of lines is an Empty line, since printing nothing changes nothing.
#pragma once

#include <array>
#include <cstdint>

#include "screen/text_screen.hpp"
#include "weekday/fixed_text.hpp"

namespace velorim {

// Passed to input_number, which adds "? ".
inline constexpr Text YEAR_PROMPT = "ann\202e";
inline constexpr Text MONTH_PROMPT = "mois";
inline constexpr Text DAY_PROMPT = "jour";
inline constexpr Text CHOICE_PROMPT = "OUI (1) , NON (2) ";

// Where an entry's overflow is reported ("Error 6 at pgm-ctr: <position>").
inline constexpr std::uint32_t YEAR_ENTRY_POSITION = 1;
inline constexpr std::uint32_t MONTH_ENTRY_POSITION = 2;
inline constexpr std::uint32_t DAY_ENTRY_POSITION = 3;
inline constexpr std::uint32_t CHOICE_ENTRY_POSITION = 4;

// Shown in place of a name when day + offset is none of 1 to 37.
inline constexpr Text NO_WEEKDAY = "Je ne peux pas trouver ce jour";

namespace texts {

inline constexpr FixedText<78> STARS{'*'};
inline constexpr FixedText<78> EQUALS{'='};
inline constexpr FixedText<62> LONG_HYPHENS{'-'};
inline constexpr FixedText<40> HYPHENS{'-'};

inline constexpr FixedText<78> WELCOME{9, "BIENVENUE DANS VELORIM UN PROGRAMME QUI VOUS PERMET DE CONNAITRE"};
// 92 codes: on the 80-column screen its last 12 blanks run onto the next row.
inline constexpr FixedText<92> BIRTH_DAY{26, "VOTRE JOUR DE NAISSANCE"};
inline constexpr FixedText<78> CREDIT{16, "Programme r\202alis\202 par l'\202quipe velorim"};
inline constexpr FixedText<78> PLACE{28, "Quelque part en France"};
inline constexpr FixedText<78> CONTRIBUTION{
    6, "La seule contribution demand\202e est de faire une visite sur mes sites"};
inline constexpr Text WEB_SITES_1 =
    "      http://www.example.org/velorim    ou    http://www.example.net/velorim";
inline constexpr Text WEB_SITES_2 =
    "      http://www.example.com/velorim    ou    http://jours.example.org/velorim";
inline constexpr Text MAIL = "                      M\202l:  velorim@example.org ou jours@example.net";
inline constexpr FixedText<48> SEARCH{28, "CHERCHEZ VOTRE JOUR"};

inline constexpr Text REFUSAL = "Je ne peux vous donner le jour car l' ann\202e doit \210tre comprise";
inline constexpr Text RANGE = " entre 1880 et 2036";
inline constexpr Text ANOTHER_DAY = "Voulez vous trouver un autre jour? ";
inline constexpr Text REMINDER = " J' attend votre choix 1 ou 2 ?";

static_assert(WEB_SITES_1.size() <= 78 && WEB_SITES_2.size() <= 78 && MAIL.size() <= 78);
static_assert(REFUSAL.size() == 62 && RANGE.size() == 19);
static_assert(ANOTHER_DAY.size() == 35 && REMINDER.size() == 31);

}  // namespace texts

inline constexpr std::array<Text, 20> BANNER{texts::STARS.text(),
                                             texts::WELCOME.text(),
                                             texts::BIRTH_DAY.text(),
                                             texts::STARS.text(),
                                             "",
                                             "",
                                             texts::EQUALS.text(),
                                             "",
                                             texts::CREDIT.text(),
                                             texts::PLACE.text(),
                                             "",
                                             texts::EQUALS.text(),
                                             "",
                                             texts::CONTRIBUTION.text(),
                                             "",
                                             texts::WEB_SITES_1,
                                             texts::WEB_SITES_2,
                                             texts::MAIL,
                                             "",
                                             texts::SEARCH.text()};

inline constexpr std::array<Text, 5> REFUSAL_LINES{"", texts::LONG_HYPHENS.text(), texts::REFUSAL,
                                                   texts::RANGE, texts::LONG_HYPHENS.text()};

inline constexpr std::array<Text, 5> CLOSING_QUESTION{"", "", texts::HYPHENS.text(), texts::ANOTHER_DAY,
                                                      texts::HYPHENS.text()};

}  // namespace velorim
