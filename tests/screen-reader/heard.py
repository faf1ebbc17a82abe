# SPDX-License-Identifier: MIT
"""What a screen-reader user must hear of the dialogue, checked on a transcript.

A transcript is a list of entries {"kind", "text"}: "speak" is an utterance,
"char" and "key" are Orca's echo of a typed key, "step" marks the start of a
step of the dialogue (run.py's DIALOGUE). check() returns the faults found,
each a sentence; none when everything was heard as it should.

    python3 heard.py TARGET TRANSCRIPT.jsonl   # checks a saved transcript
"""

import json
import re
import sys

ANSWER_1999 = "samedi"
ANSWER_1880 = "jeudi"
ANOTHER_DAY = "Voulez vous trouver un autre jour?"
CHOICE = "OUI (1) , NON (2)"
REMINDER = "J' attend votre choix 1 ou 2 ?"
YEAR = "année?"
REFUSAL = "Je ne peux vous donner le jour car l' année doit être comprise"
RANGE = "entre 1880 et 2036"
END_NOTE = "Le programme est terminé"
LOG_LABEL = "Ce que le programme écrit"

# A rule: one punctuation character four times or more in a row.
RULE = re.compile(r"([^\w\s])\1{3,}")

# What each step must make heard, in this order. "page" and "terminal" name
# the targets a line applies to.
EXPECTED = {
    "1999-12-25": ("all", [ANSWER_1999, ANOTHER_DAY, CHOICE]),
    "choice 3": ("all", [REMINDER, CHOICE]),
    "choice 1": ("terminal", [YEAR]),
    "1880-01-01": ("all", [ANSWER_1880, ANOTHER_DAY, CHOICE]),
    "choice 1 again": ("terminal", [YEAR]),
    "2037": ("all", [REFUSAL, RANGE, ANOTHER_DAY, CHOICE]),
    "choice 2": ("page", [END_NOTE]),
}


def normal(text):
    return " ".join(text.split())


def steps(entries):
    """{step: [utterance, ...]} with the utterances said during each step."""
    said = {}
    current = None
    for e in entries:
        if e["kind"] == "step":
            current = e["text"]
            said[current] = []
        elif e["kind"] == "speak" and current is not None:
            said[current].append(normal(e["text"]))
    return said


def in_order(utterances, texts):
    """The first of texts not heard after the ones before it, and the one
    before it; (None, None) when all were heard in order."""
    heard = "\n".join(utterances)
    position = 0
    previous = None
    for text in texts:
        found = heard.find(normal(text), position)
        if found < 0:
            return text, previous
        position = found + len(normal(text))
        previous = text
    return None, None


def rules_heard(spoken):
    """The utterances that hold a rule of punctuation, read raw."""
    return [text for text in spoken if RULE.search(text)]


def check(target, entries):
    faults = []
    kind = "page" if target in ("firefox", "chromium") else "terminal"
    said = steps(entries)
    for step, (applies, texts) in EXPECTED.items():
        if applies not in ("all", kind):
            continue
        missing, previous = in_order(said.get(step, []), texts)
        if missing is not None:
            faults.append('after "%s": "%s" not heard%s (heard: %s)' % (
                step, missing, "" if previous is None else ' after "%s"' % previous,
                json.dumps(said.get(step, []), ensure_ascii=False)))
    spoken = [normal(e["text"]) for e in entries if e["kind"] == "speak"]
    # The page's log is written for the ear and may leave a rule out; a
    # terminal's reader hears the screen itself, rules and all (see
    # rules_heard).
    rules = rules_heard(spoken)
    if kind == "page" and rules:
        faults.append('rules read raw %d times, the first in "%s"' % (len(rules), rules[0][:60]))
    previous = None
    for text in spoken:
        if text and text == previous:
            faults.append('said twice in a row: "%s"' % text[:60])
        previous = text
    if kind == "page":
        labels = sum(text.count(LOG_LABEL) for text in spoken)
        if labels > 1:
            faults.append('the log\'s label "%s" said %d times' % (LOG_LABEL, labels))
    return faults


if __name__ == "__main__":
    with open(sys.argv[2], encoding="utf-8") as f:
        found = check(sys.argv[1], [json.loads(line) for line in f])
    for fault in found:
        print(fault)
    sys.exit(1 if found else 0)
