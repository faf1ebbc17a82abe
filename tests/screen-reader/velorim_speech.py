# SPDX-License-Identifier: MIT
"""A speech server for Orca that writes down what it would say.

Orca imports the module its settings name in speechServerFactory and asks it
for a SpeechServer (orca/speechserver.py is the interface). This one has no
synthesizer and needs no sound device: every utterance becomes one JSON line,
{"t": seconds since the epoch, "kind": "speak" | "char" | "key", "text": ...},
appended to the file named by VELORIM_TRANSCRIPT. Each line is written with
one write() on a descriptor opened with O_APPEND, so a reader never sees half
a line and may add its own marks to the same file.
"""

import json
import os
import time

from orca import speechserver
from orca.speechserver import SayAllContext


class SpeechServer(speechserver.SpeechServer):
    _active = {}

    @staticmethod
    def getFactoryName():
        return "velorim transcript"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if "transcript" not in SpeechServer._active:
            SpeechServer._active["transcript"] = SpeechServer()
        return SpeechServer._active["transcript"]

    @staticmethod
    def shutdownActiveServers():
        for server in list(SpeechServer._active.values()):
            server.shutdown()

    def __init__(self):
        super().__init__()
        path = os.environ.get("VELORIM_TRANSCRIPT", "transcript.jsonl")
        self._fd = os.open(path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)

    def _write(self, kind, text):
        if self._fd is None or not text:
            return
        line = json.dumps({"t": time.time(), "kind": kind, "text": text}, ensure_ascii=False)
        os.write(self._fd, (line + "\n").encode("utf-8"))

    def getInfo(self):
        return [self.getFactoryName(), "transcript"]

    def getVoiceFamilies(self):
        return [speechserver.VoiceFamily({speechserver.VoiceFamily.NAME: "transcript",
                                          speechserver.VoiceFamily.LANG: "fr"})]

    def speak(self, text=None, acss=None, interrupt=True):
        self._write("speak", text)

    def speakCharacter(self, character, acss=None):
        self._write("char", character)

    def speakKeyEvent(self, event, acss=None):
        self._write("key", event.getKeyName())

    def sayAll(self, utteranceIterator, progressCallback):
        # Every utterance is "spoken" at once, in order, as a synthesizer that
        # never falls behind would.
        context = None
        for context, _acss in utteranceIterator:
            self._write("speak", context.utterance)
            context.currentOffset = context.startOffset
            context.currentEndOffset = context.endOffset
            progressCallback(context, SayAllContext.PROGRESS)
        if context is not None:
            progressCallback(context, SayAllContext.COMPLETED)

    def shutdown(self):
        if self._fd is not None:
            os.close(self._fd)
            self._fd = None
        SpeechServer._active.pop("transcript", None)

    def reset(self, text=None, acss=None):
        pass
