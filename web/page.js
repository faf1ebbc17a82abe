// SPDX-License-Identifier: MIT
// The page's side of the program: the queue of key events, the rows of
// #screen and the cursor, the on-screen keyboard, paste, and the end.
// The program (web_session.cpp) takes the events and hands the screen over;
// nothing here knows the dialogue.
'use strict';
var Module = (function () {
  const ROWS = 25;
  const COLUMNS = 80;
  const display = document.getElementById('display');
  const screen = document.getElementById('screen');
  const cursor = document.getElementById('cursor');
  const keyboard = document.getElementById('keyboard');
  const note = document.getElementById('note');
  const announce = document.getElementById('announce');
  const SHIFT = 1, CTRL = 2, ALT = 4, ALT_GRAPH = 8, TAP = 16;
  // Held by the keyboard input so that Backspace on a phone has something
  // to delete, and so gives an event.
  const FILLER = '\u00a0';
  const NOTE_RUNNING = 'Touchez l\u2019écran pour faire apparaître le clavier.';
  const NOTE_ENDED =
    'Le programme est terminé. Appuyez sur une touche ou touchez l\u2019écran pour recommencer.';

  // The 25 rows of blanks are in the page already, so that it lays out once.
  const rows = Array.from(screen.children);

  let glyphs = [];
  const queue = [];
  let wake = null;
  let keysRead = 0;

  function queueEvent(code, key, flags) {
    queue.push({ code: code, key: key, flags: flags });
    if (wake) {
      screen.dataset.waiting = 'false';
      const resume = wake;
      wake = null;
      resume();
    }
  }

  // Typed text without keys of its own: a phone's keyboard, an input
  // method, a paste. Line ends are Enter, one for CR LF.
  function typeText(text) {
    for (const character of text.replace(/\r\n?/g, '\n')) {
      if (character === '\n') queueEvent('Enter', 'Enter', 0);
      else if (character === '\t') queueEvent('Tab', 'Tab', 0);
      else queueEvent('', character, 0);
    }
  }

  function flagsOf(event) {
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    return (event.shiftKey ? SHIFT : 0) | (event.ctrlKey ? CTRL : 0) | (event.altKey ? ALT : 0) |
      (altGraph ? ALT_GRAPH : 0);
  }

  function isPaste(event) {
    const key = event.key.toLowerCase();
    return ((event.ctrlKey || event.metaKey) && !event.altKey && key === 'v') ||
      (event.shiftKey && event.key === 'Insert');
  }

  document.addEventListener('keydown', function (event) {
    // A dead key, an input method's composition and a phone's keyboard
    // give their characters through the keyboard input's events.
    if (event.isComposing || event.keyCode === 229 || event.key === 'Dead' ||
        event.key === 'Process' || event.key === 'Unidentified') return;
    if (isPaste(event)) return;  // the paste event follows
    event.preventDefault();
    queueEvent(event.code, event.key, flagsOf(event));
  }, true);

  keyboard.value = FILLER;
  keyboard.addEventListener('beforeinput', function (event) {
    if (event.isComposing || event.inputType === 'insertCompositionText') return;
    event.preventDefault();
    if (event.inputType === 'insertText' && event.data) typeText(event.data);
    else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph')
      queueEvent('Enter', 'Enter', 0);
    else if (event.inputType === 'deleteContentBackward') queueEvent('Backspace', 'Backspace', 0);
  });
  keyboard.addEventListener('compositionend', function (event) {
    if (event.data) typeText(event.data);
    setTimeout(function () { keyboard.value = FILLER; }, 0);
  });
  document.addEventListener('paste', function (event) {
    event.preventDefault();
    typeText(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
  });
  // A click or a tap anywhere gives the keys back to the keyboard input
  // (dead keys and input methods compose there); one on the screen also
  // opens a phone's keyboard, and after the end starts again.
  document.addEventListener('click', function () { keyboard.focus({ preventScroll: true }); });
  display.addEventListener('click', function () { queueEvent('', '', TAP); });

  // The screen as wide as the window: the font size that makes 80 cells fill it.
  function fit() {
    const probe = rows[0];
    display.style.fontSize = '100px';
    const width = probe.scrollWidth || probe.getBoundingClientRect().width;
    const available = document.documentElement.clientWidth;
    if (width > 0) display.style.fontSize = (100 * available / width).toFixed(3) + 'px';
  }
  // The style's size fits DejaVu Sans Mono; the measure fits whatever font
  // the browser took. It waits, with the keyboard's focus, until the first
  // frame has been drawn, since both lay the page out (document.fonts is not
  // asked for the same reason).
  window.addEventListener('resize', fit);
  function after_first_frame() {
    fit();
    keyboard.focus({ preventScroll: true });
  }
  requestAnimationFrame(function () { setTimeout(after_first_frame, 0); });

  const page = {
    setGlyphs: function (text) {
      glyphs = Array.from(text);
      screen.dataset.glyphs = text;  // the 256 glyphs, for tests and tools
    },
    eventQueued: function () {
      if (queue.length > 0) return Promise.resolve();
      // For tests and tools: the program has drawn and waits for a key.
      screen.dataset.waiting = 'true';
      return new Promise(function (resolve) { wake = resolve; });
    },
    takeEvent: function () { return queue.shift() || null; },
    draw: function (codes, row, column, visible) {
      for (let r = 0; r < ROWS; ++r) {
        let text = '';
        for (let c = 0; c < COLUMNS; ++c) text += glyphs[codes[r * COLUMNS + c]];
        if (rows[r].textContent !== text) {
          rows[r].textContent = text;
          const spoken = text.trim();
          if (spoken) announce.textContent = spoken;
        }
      }
      screen.dataset.cursorRow = String(row);
      screen.dataset.cursorColumn = String(column);
      screen.dataset.cursorVisible = visible ? 'true' : 'false';
      cursor.style.left = (column - 1) + 'ch';
      cursor.style.top = 'calc(' + row + ' * 1.2em - 0.2em)';
    },
    showKey: function (code, scan) {
      keysRead += 1;
      const hex = function (n) { return n.toString(16).toUpperCase().padStart(2, '0'); };
      screen.dataset.lastKey = hex(code) + ' ' + hex(scan);
      screen.dataset.keysRead = String(keysRead);
    },
    showStart: function () {
      screen.dataset.ended = 'false';
      delete screen.dataset.exitStatus;
      delete screen.dataset.keysLeft;
      note.textContent = NOTE_RUNNING;
    },
    showEnd: function (status, keysLeft) {
      screen.dataset.exitStatus = String(status);
      screen.dataset.keysLeft = String(keysLeft);
      screen.dataset.ended = 'true';
      note.textContent = NOTE_ENDED;
    },
  };
  return { velorimPage: page, printErr: function (text) { console.error(text); } };
})();
