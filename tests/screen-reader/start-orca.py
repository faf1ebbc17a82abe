# SPDX-License-Identifier: MIT
"""Starts Orca's own module in this python3 process, with private settings.

    python3 start-orca.py PREFS_DIR DEBUG_FILE

Not /usr/bin/orca: that one looks for every other process named orca of the
user (and with --replace kills them all, on the whole machine) and renames
itself orca, so that another Orca would find it. This process keeps its own
name and is ended by its id (SIGTERM: Orca shuts down on it).

PREFS_DIR gets a user-settings.conf whose speechServerFactory is
velorim_speech, the module beside this file that writes down every utterance
(to $VELORIM_TRANSCRIPT) instead of speaking. Orca's debug log goes to
DEBUG_FILE.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# What a user who relies on Orca would have, and only what makes the run
# repeatable: speech through the recorder, no braille, no sounds, no
# tutorial hints (they come after a pause, so a slow run would hear more).
# The echo is Orca's default: each key as it is typed, not the characters
# that an entry gains (the page's entry gains none: the program takes the
# key) nor the words.
GENERAL = {
    "speechServerFactory": "velorim_speech",
    "speechServerInfo": None,
    "enableSpeech": True,
    "enableBraille": False,
    "enableSound": False,
    "enableTutorialMessages": False,
    "enableKeyEcho": True,
    "enableEchoByCharacter": False,
    "enableEchoByWord": False,
    "enableEchoBySentence": False,
    "enableMnemonicSpeaking": False,
    "enablePositionSpeaking": False,
    "firstStart": False,
    "startingProfile": ["Default", "default"],
    "activeProfile": ["Default", "default"],
}


def write_settings(prefs_dir):
    os.makedirs(prefs_dir, exist_ok=True)
    settings = {
        "general": GENERAL,
        "profiles": {"default": {"profile": ["Default", "default"]}},
        "pronunciations": {},
        "keybindings": {},
    }
    with open(os.path.join(prefs_dir, "user-settings.conf"), "w") as f:
        json.dump(settings, f, indent=4)


def main():
    prefs_dir, debug_file = sys.argv[1], sys.argv[2]
    write_settings(prefs_dir)
    sys.path.insert(0, HERE)

    from orca import debug
    debug.debugLevel = debug.LEVEL_ALL
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(debug_file, "w")

    from orca import orca
    manager = orca.getSettingsManager()
    manager.activate(prefs_dir, {})
    sys.path.insert(0, manager.getPrefsDir())
    return orca.main()


if __name__ == "__main__":
    sys.exit(main())
