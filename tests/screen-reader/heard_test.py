# SPDX-License-Identifier: MIT
"""heard.py's checks on small transcripts: one heard as it should, and the
faults Orca was heard making, each in one step.

    python3 heard_test.py    # run by scripts/check-screen-reader first
"""

import sys
import unittest

sys.dont_write_bytecode = True
import heard  # noqa: E402

CLOSING = ["Voulez vous trouver un autre jour?", "OUI (1) , NON (2) ?"]

# What the page's log says when everything goes well, step by step.
PAGE = [
    ("banner", ["BIENVENUE DANS VELORIM", "CHERCHEZ VOTRE JOUR"]),
    ("1999-12-25", ["mois?", "jour?", "\n".join(["samedi"] + CLOSING)]),
    ("choice 3", ["J' attend votre choix 1 ou 2 ?\nOUI (1) , NON (2) ?"]),
    ("choice 1", ["année?"]),
    ("1880-01-01", ["mois?", "jour?", "\n".join(["jeudi"] + CLOSING)]),
    ("choice 1 again", ["année?"]),
    ("2037", ["\n".join(["Je ne peux vous donner le jour car l' année doit être comprise",
                         " entre 1880 et 2036"] + CLOSING)]),
    ("choice 2", ["Le programme est terminé. Appuyez sur une touche pour recommencer."]),
]


def transcript(steps):
    entries = []
    for step, said in steps:
        entries.append({"kind": "step", "text": step})
        entries += [{"kind": "speak", "text": text} for text in said]
    return entries


def changed(step, said):
    return [(s, said if s == step else t) for s, t in PAGE]


class Heard(unittest.TestCase):
    def test_a_dialogue_heard_as_it_should(self):
        self.assertEqual(heard.check("firefox", transcript(PAGE)), [])
        # The terminal has no end note; the page's checks of it do not apply.
        self.assertEqual(heard.check("terminal", transcript(changed("choice 2", []))), [])

    def test_faults(self):
        cases = [
            # (what, target, steps, a word of the fault)
            ("the answer lost", "firefox",
             changed("1999-12-25", ["mois?", "jour?", "\n".join(CLOSING)]), '"samedi" not heard'),
            ("the answer after the closing question", "chromium",
             changed("1999-12-25", ["mois?", "jour?", CLOSING[1], CLOSING[0], "samedi"]),
             '"Voulez vous trouver un autre jour?" not heard after "samedi"'),
            ("the prompt before the reminder", "chromium",
             changed("choice 3", ["OUI (1) , NON (2) ?", "J' attend votre choix 1 ou 2 ?"]),
             'not heard after "J\' attend'),
            ("the refusal's lines out of order", "chromium",
             changed("2037", ["entre 1880 et 2036",
                              "Je ne peux vous donner le jour car l' année doit être comprise"] + CLOSING),
             '"entre 1880 et 2036" not heard after'),
            ("the end note lost", "firefox", changed("choice 2", []), '"Le programme est terminé" not heard'),
            ("no year prompt after 1 in the terminal", "terminal", changed("choice 1", []),
             'after "choice 1": "année?" not heard'),
            ("a rule read raw", "chromium",
             changed("choice 1", ["-" * 40, "année?"]), "rules read raw 1 times"),
            ("said twice", "firefox", changed("choice 1", ["année?", "année?"]), "said twice in a row"),
            ("the log's label before each message", "firefox",
             changed("1999-12-25", ["Ce que le programme écrit mois?", "Ce que le programme écrit jour?",
                                    "samedi\n" + "\n".join(CLOSING)]), "said 2 times"),
        ]
        for what, target, steps, fault in cases:
            with self.subTest(what):
                found = heard.check(target, transcript(steps))
                self.assertTrue(any(fault in f for f in found), found)

    def test_a_terminal_hears_the_rules_it_shows(self):
        steps = changed("2037", ["-" * 62 + "\nJe ne peux vous donner le jour car l' année doit être comprise\n"
                                 " entre 1880 et 2036\n" + "-" * 62 + "\n" + "\n".join(CLOSING)])
        self.assertEqual(heard.check("teletype", transcript(steps)), [])
        self.assertNotEqual(heard.check("firefox", transcript(steps)), [])


if __name__ == "__main__":
    unittest.main()
