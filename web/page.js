// SPDX-License-Identifier: MIT
// The page's side of the program: the queue of key events, the rows of
// #screen and the cursor, the lines a screen reader hears, the on-screen
// keyboard, paste, selection, the fit to the window, and the end.
// The program (web_session.cpp) takes the events and hands the screen over;
// nothing here knows the dialogue.
//
// The queue holds key events and runs of typed text (a paste, a phone's
// keyboard), taken one key at a time from the front in constant time. The
// program takes keys for at most SLICE_MS at a stretch: then its wait
// resolves in a new task, so that a long paste lets the browser draw and
// take events while it is typed.
'use strict';
var Module = (function () {
  const ROWS = 25;
  const COLUMNS = 80;
  const SLICE_MS = 20;
  const LOG_MESSAGES = 3;  // the log keeps the latest messages only
  const LINE_KEPT = 255;  // the longest line the program takes
  const display = document.getElementById('display');
  const screen = document.getElementById('screen');
  const cursor = document.getElementById('cursor');
  const keyboard = document.getElementById('keyboard');
  const note = document.getElementById('note');
  const log = document.getElementById('log');
  const closeup = document.getElementById('closeup');
  // Held by the keyboard input so that Backspace on a phone has something
  // to delete, and so gives an event.
  const FILLER = '\u00a0';
  const touch_first = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  const NOTE_RUNNING = touch_first ? 'Touchez l\u2019écran pour faire apparaître le clavier.' : '';
  const NOTE_START = touch_first ?
    'Touchez l\u2019écran pour faire apparaître le clavier, puis appuyez sur une touche pour commencer.' :
    note.textContent;
  const NOTE_ENDED = touch_first ?
    'Le programme est terminé. Touchez l\u2019écran ou appuyez sur une touche pour recommencer.' :
    'Le programme est terminé. Appuyez sur une touche ou cliquez sur l\u2019écran pour recommencer.';
  const NOTE_NO_WASM =
    'Le programme ne peut pas démarrer : ce navigateur n\u2019exécute pas WebAssembly (ou la page le lui interdit).';
  const NOTE_FAILED = 'Le programme n\u2019a pas pu démarrer dans ce navigateur.';

  // The 25 rows are in the page already (the first screen), so that it lays out once.
  const rows = Array.from(screen.children);
  let glyphs = [];
  let started = false;

  // The queue: items from `head` on; an item is a key (code and scan, as
  // the key policy answered for its event), a tap, an event kept before the
  // program could answer for it, or a run of text.
  let items = [];
  let head = 0;
  let wake = null;
  let slice_start = performance.now();
  // The key policy's answers, from the program (page_keys.cpp) once it runs.
  let policy = null;
  const PROGRAM = 0, BROWSER = 1;  // a key's fate
  const HAS_KEY = 1 << 16, TAP_ITEM = 1 << 17, KEY_BITS = (1 << 17) - 1;
  const fateOf = function (answer) { return answer >> 24; };
  const BACKSPACE = { code: 'Backspace', key: 'Backspace', flags: 0 };
  const ENTER = { code: 'Enter', key: 'Enter', flags: 0 };
  const INPUT = ['composing', 'nothing', 'text', 'enter', 'backspace', 'replace', 'delete_word'];

  // A new task, without setTimeout's clamp, in which the browser may draw first.
  const next_task = (function () {
    const channel = new MessageChannel();
    const waiting = [];
    channel.port1.onmessage = function () { waiting.shift()(); };
    return function (run) {
      waiting.push(run);
      channel.port2.postMessage(0);
    };
  })();

  function push(item) {
    items.push(item);
    if (wake) {
      const resume = wake;
      wake = null;
      slice_start = performance.now();
      resume();
    }
  }

  // Typed text without keys of its own: a phone's keyboard, an input
  // method, a paste. Composed to NFC first (e and U+0301 are é); line ends
  // are Enter, one for CR LF.
  function typeText(text) {
    const normal = text.normalize('NFC').replace(/\r\n?/g, '\n');
    if (normal.length > 0) push({ text: normal, at: 0 });
  }
  function hasItems() { return head < items.length; }
  // The front item as the program takes it: a key, a tap, or -1 for none.
  function takeItem() {
    const item = items[head];
    if (item.text === undefined) {
      ++head;
      if (item.event === undefined) return item.value;
      const answer = policy.key(item.event.code, item.event.key, item.event.flags);
      return fateOf(answer) === PROGRAM && (answer & HAS_KEY) !== 0 ? answer & KEY_BITS : -1;
    }
    const point = item.text.codePointAt(item.at);
    item.at += point > 0xffff ? 2 : 1;
    if (item.at >= item.text.length) ++head;
    return policy.character(point) || -1;
  }
  let sliced = true;  // not while the keys left at the end are taken
  function takeEvent() {
    for (;;) {
      if (!hasItems() || (sliced && performance.now() - slice_start > SLICE_MS)) return -1;
      const taken = takeItem();
      if (head > 1024 && head * 2 > items.length) {
        items = items.slice(head);
        head = 0;
      }
      if (taken >= 0) return taken;
    }
  }

  // The fields of a key event, for the key policy.
  function flagsOf(event) {
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    const composing = event.isComposing || event.keyCode === 229;
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) | (altGraph ? 8 : 0) |
      (event.metaKey ? 16 : 0) | (composing ? 32 : 0);
  }
  // The keyboard input holds, after the filler, the line typed on it since
  // its last Enter, so that a phone's keyboard can replace a word of it.
  let line = '';
  function holdLine(text) {
    line = text.slice(-LINE_KEPT);
    keyboard.value = FILLER + line;
  }
  // The last key event was left to the browser: an input event it brings types nothing.
  let after_browser_key = false;

  // After the end, a key starts the program again only when it is aimed
  // at the program's keyboard input: the keys of a screen reader's browse
  // mode, the focus elsewhere, stay the browser's.
  let ended = false;
  document.addEventListener('keydown', function (event) {
    after_browser_key = false;
    if (ended && event.target !== keyboard) return;
    const flags = flagsOf(event);
    if (policy === null) {
      // Before the program runs, nothing is cancelled: it answers when it starts.
      after_browser_key = true;
      push({ event: { code: event.code, key: event.key, flags: flags } });
      return;
    }
    const answer = policy.key(event.code, event.key, flags);
    if (fateOf(answer) !== PROGRAM) {
      after_browser_key = fateOf(answer) === BROWSER;
      return;
    }
    event.preventDefault();
    if (line !== '') holdLine('');
    if ((answer & HAS_KEY) !== 0) push({ value: answer & KEY_BITS });
  }, true);
  document.addEventListener('keyup', function () { after_browser_key = false; }, true);

  // Backspaces, then the new characters: the keys that turn the line into `after`.
  function typeEdit(after) {
    let same = 0;
    while (same < line.length && same < after.length && line[same] === after[same]) ++same;
    const backspaces = Array.from(line.slice(same)).length;
    for (let i = 0; i < backspaces; ++i) push({ event: BACKSPACE });
    typeText(after.slice(same));
    holdLine(after);
  }
  // The field's selection in the line, or the caret at its end.
  function selected() {
    const start = Math.max(0, (keyboard.selectionStart || 0) - FILLER.length);
    const end = Math.max(start, (keyboard.selectionEnd || 0) - FILLER.length);
    return start === end ? { start: line.length, end: line.length } : { start: start, end: end };
  }

  holdLine('');
  keyboard.addEventListener('beforeinput', function (event) {
    if (policy === null) {
      if (!after_browser_key && event.inputType === 'insertText' && event.data) typeText(event.data);
      if (event.inputType !== 'insertCompositionText') event.preventDefault();
      return;
    }
    const fate = INPUT[policy.input(event.inputType || '', (event.isComposing ? 32 : 0) | (after_browser_key ? 64 : 0))];
    if (fate === 'composing') return;
    event.preventDefault();
    const at = selected();
    if (fate === 'text' && event.data) {
      typeText(event.data);
      const typed = event.data.normalize('NFC').replace(/\r\n?/g, '\n');
      holdLine((line + typed).slice((line + typed).lastIndexOf('\n') + 1));
    } else if (fate === 'enter') {
      push({ event: ENTER });
      holdLine('');
    } else if (fate === 'backspace') {
      // Always a Backspace: the line typed by keys is not held here.
      push({ event: BACKSPACE });
      holdLine(Array.from(line).slice(0, -1).join(''));
    } else if (fate === 'replace') {
      typeEdit(line.slice(0, at.start) + (event.data || '') + line.slice(at.end));
    } else if (fate === 'delete_word') {
      const before = at.start === at.end ? line.slice(0, at.start).replace(/\S*\s*$/, '') : line.slice(0, at.start);
      typeEdit(before + line.slice(at.end));
    }
  });
  keyboard.addEventListener('compositionend', function (event) {
    const composed = event.data || '';
    typeText(composed);
    setTimeout(function () { holdLine(line + composed.normalize('NFC')); }, 0);
  });
  document.addEventListener('paste', function (event) {
    event.preventDefault();
    typeText(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
  });

  // A click or a tap gives the keys back to the keyboard input (dead keys and
  // input methods compose there); one on the screen also opens a phone's
  // keyboard, and after the end starts again. The end of a drag that selected
  // text does neither: focusing the input would clear the selection.
  function selecting() {
    const selection = window.getSelection();
    return selection !== null && !selection.isCollapsed && selection.toString() !== '';
  }
  document.addEventListener('click', function () {
    if (!selecting()) keyboard.focus({ preventScroll: true });
  });
  display.addEventListener('click', function () {
    if (!selecting()) push({ value: TAP_ITEM });
  });

  // The whole screen inside the window: the font size that makes 80 cells
  // fill its width or 25 rows its height, whichever is less, with room for
  // the note. The visual viewport's size times its scale is the window's
  // size in the page's pixels, so a pinch zoom does not refit; a resize
  // does. The browser's zoom enlarges: the fit is to the window as it was
  // at the zoom the page was opened at (the device pixel ratio then), and
  // the page scrolls to what the window no longer holds. An on-screen
  // keyboard takes height only: the fit stays, and the cursor's row is
  // scrolled into view instead.
  const opening_ratio = window.devicePixelRatio || 1;
  let fitted = { width: 0, height: 0, ratio: opening_ratio };
  let larger_than_window = false;  // zoomed in since the page was opened
  let wider_than_window = false;
  let cell_em = 0;  // a cell's width in em, as the probe measured it
  let keyboard_up = false;  // as the last fit found it: drawing reads no layout
  function windowSize() {
    const viewport = window.visualViewport;
    const ratio = window.devicePixelRatio || 1;
    if (!viewport) return { width: document.documentElement.clientWidth, height: window.innerHeight, ratio: ratio };
    return { width: viewport.width * viewport.scale, height: viewport.height * viewport.scale, ratio: ratio };
  }
  function keyboardOpen(size) {
    return touch_first && document.activeElement === keyboard && size.width === fitted.width &&
      size.ratio === fitted.ratio && size.height < fitted.height;
  }
  // A phone in portrait too narrow for 80 cells of 14 px shows the close-up
  // (page.css has the same query, so that it is laid out from the start).
  const close_up_media = window.matchMedia &&
    window.matchMedia('(pointer: coarse) and (orientation: portrait) and (max-width: 673.98px)');
  function closeUpShown() { return !!close_up_media && close_up_media.matches; }
  function fit() {
    const size = windowSize();
    keyboard_up = keyboardOpen(size);
    if (keyboard_up) {
      showCursor();
      return;
    }
    fitted = size;
    const margins = getComputedStyle(note);
    const below = note.getBoundingClientRect().height + parseFloat(margins.marginTop) + parseFloat(margins.marginBottom);
    // Zoomed in, the window is the one before the zoom, scroll bars and all.
    const zoom = size.ratio / opening_ratio;
    const across = zoom > 1.001 ? Math.max(size.width, window.innerWidth) : size.width;
    const down = zoom > 1.001 ? Math.max(size.height, window.innerHeight) : size.height;
    // (The note's room too, only at 100 %: zoomed in, it wraps and the page scrolls.)
    const room = { width: across * zoom, height: down * zoom - (zoom > 1.001 ? 0 : below + 2) };
    // The cells' size measured on a probe of one row at 100 px, outside the
    // screen, so that the screen is laid out once, at its size. A hinted
    // font's cells grow in whole pixels, not in proportion: the screen is
    // measured again at that size and shrunk while it does not fit.
    const probe = document.createElement('div');
    probe.className = 'probe';
    probe.textContent = rows[0].textContent;
    display.appendChild(probe);
    const width = probe.getBoundingClientRect().width;
    probe.remove();
    if (!(width > 0)) return;
    cell_em = width / (100 * COLUMNS);
    // 25 rows of 1.2 em (the style's line height) across 80 cells.
    let font = 100 * Math.min(room.width / width, room.height / (ROWS * 1.2 * 100));
    for (let attempt = 0; attempt < 3; ++attempt) {
      display.style.fontSize = font.toFixed(3) + 'px';
      const box = display.getBoundingClientRect();
      const scale = Math.min(room.width / box.width, room.height / box.height);
      if (scale >= 1) break;  // not a pixel over: a scroll bar would come, and a refit
      font *= scale * 0.999;
    }
    larger_than_window = zoom > 1.001;
    showCloseUp();
  }
  // The rows of the close-up: the cursor's and those above it, up to a
  // dozen, each trimmed, the blank ones left out.
  const CLOSE_UP_ROWS = 12;
  let close_up_text = '';
  function showCloseUp() {
    if (!closeUpShown()) return;
    const last = Number(screen.dataset.cursorRow || 1);
    const lines = [];
    const typing = screen.dataset.cursorVisible === 'true';
    const column = Number(screen.dataset.cursorColumn || 1);
    for (let r = Math.max(1, last - CLOSE_UP_ROWS + 1); r <= last; ++r) {
      let text = rows[r - 1].textContent.trimEnd();
      // The cursor's row up to the cursor, which follows it.
      if (r === last && typing) text = text.padEnd(column - 1).slice(0, Math.max(text.length, column - 1));
      text = text.trimStart();
      if (text !== '' || (r === last && typing)) lines.push({ text: text, here: r === last });
    }
    const joined = (typing ? '_' : '') +
      lines.map(function (line) { return (line.here ? '>' : ' ') + line.text; }).join('\n');
    if (joined === close_up_text) return;
    close_up_text = joined;
    const fragment = document.createDocumentFragment();
    for (const line of lines) {
      const item = document.createElement('div');
      item.textContent = line.text;
      if (/^([^\p{L}\p{N}\s])\1*$/u.test(line.text)) item.className = 'rule';
      else if (line.here) item.className = typing ? 'here typing' : 'here';
      fragment.appendChild(item);
    }
    closeup.replaceChildren(fragment);
  }
  // The cursor's cell (the close-up's last line on a phone) scrolled into
  // view when the window does not hold it: above an on-screen keyboard, or
  // when the zoom has made the screen larger than the window.
  function showCursor() {
    const viewport = window.visualViewport;
    const top = viewport ? viewport.offsetTop : 0;
    const left = viewport ? viewport.offsetLeft : 0;
    const bottom = top + (viewport ? viewport.height : window.innerHeight);
    const right = left + (viewport ? viewport.width : window.innerWidth);
    let box;
    if (closeUpShown() && closeup.lastElementChild) {
      box = closeup.lastElementChild.getBoundingClientRect();
    } else {
      const row = rows[Number(screen.dataset.cursorRow || 1) - 1].getBoundingClientRect();
      const cell = row.width / COLUMNS;
      const x = row.left + (Number(screen.dataset.cursorColumn || 1) - 1) * cell;
      box = { top: row.top, bottom: row.bottom, left: x, right: x + cell };
    }
    const down = box.bottom > bottom ? box.bottom - bottom : box.top < top ? box.top - top : 0;
    const across = box.right > right ? box.right - right + 16 : box.left < left ? box.left - left - 16 : 0;
    if (down !== 0 || across !== 0) window.scrollBy(across, down);
  }
  // Under a user's letter and word spacing the cells are no longer a grid
  // (a blank is wider than a letter): the cursor goes where its column's
  // glyph is drawn.
  let spaced = false;
  function placeCursor() {
    const row = rows[Number(screen.dataset.cursorRow || 1) - 1];
    const column = Number(screen.dataset.cursorColumn || 1);
    if (!row.firstChild || row.firstChild.length < column) return;
    const range = document.createRange();
    range.setStart(row.firstChild, column - 1);
    range.setEnd(row.firstChild, column);
    cursor.style.left = (range.getBoundingClientRect().left - row.getBoundingClientRect().left).toFixed(2) + 'px';
  }
  function followCursor() {
    if (spaced) placeCursor();
    showCloseUp();
    if (keyboard_up || larger_than_window || wider_than_window) showCursor();
  }
  // A cell's width and a row's height, for the cursor, from the screen's
  // box as the observer reports it after each layout that changed it: they
  // follow the fit and a user's text spacing (wider letters, higher lines).
  if (window.ResizeObserver) {
    new ResizeObserver(function (entries) {
      const box = entries[entries.length - 1].contentRect;
      display.style.setProperty('--cell', (box.width / COLUMNS).toFixed(3) + 'px');
      display.style.setProperty('--row', (box.height / ROWS).toFixed(3) + 'px');
      wider_than_window = box.width > document.documentElement.clientWidth + 1;
      const font = parseFloat(getComputedStyle(display).fontSize);
      spaced = cell_em > 0 && Math.abs(box.width / COLUMNS / font - cell_em) > 0.01;
      if (spaced) placeCursor();
    }).observe(screen);
  }
  // The style's size fits DejaVu Sans Mono; the measure fits whatever font
  // the browser took. It waits, with the keyboard's focus, until the first
  // frame has been drawn, since both lay the page out (document.fonts is not
  // asked for the same reason).
  window.addEventListener('resize', fit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);
  // The program's script (Emscripten's, with the WebAssembly inside) waits
  // in a template, so that neither its parsing nor its compiling holds back
  // the first screen's paint; it runs once that frame has been drawn.
  function startProgram() {
    const inert = document.getElementById('program');
    const source = inert && inert.content.querySelector('script');
    if (!source) return;
    const script = document.createElement('script');
    script.textContent = source.textContent;
    inert.remove();
    document.body.appendChild(script);
  }
  showCloseUp();  // of the first screen, in the page already
  function afterFirstFrame() {
    fit();
    keyboard.focus({ preventScroll: true });
    startProgram();
  }
  requestAnimationFrame(function () { setTimeout(afterFirstFrame, 0); });

  function say(text) { note.textContent = text; }
  if (touch_first) say(NOTE_START);
  if (typeof WebAssembly !== 'object') say(NOTE_NO_WASM);
  // A script error, or the WebAssembly's compiling refused (a rejected
  // promise): a policy that forbids WebAssembly gives a CompileError (an
  // EvalError in some engines), which the runtime's abort names.
  function failed(event) {
    if (started) return;
    const reason = event.reason !== undefined ? event.reason : event.error;
    const text = (reason ? String(reason.name) + ' ' + String(reason.message) : '') + ' ' + String(event.message || '');
    const refused = typeof WebAssembly !== 'object' || /CompileError|EvalError/.test(text);
    say(refused ? NOTE_NO_WASM : NOTE_FAILED);
  }
  window.addEventListener('error', failed);
  window.addEventListener('unhandledrejection', failed);

  // The program's side calls these (web_session.cpp, page_keys.cpp).
  let first_key = true;  // the note at the start says to press a key
  const page = {
    setGlyphs: function (text) { glyphs = Array.from(text); },
    connect: function (answers) {
      policy = answers;
      holdLine('');
    },
    eventQueued: function () {
      if (hasItems()) {
        // The slice is over: go on in a new task.
        return new Promise(function (resolve) {
          next_task(function () {
            slice_start = performance.now();
            resolve();
          });
        });
      }
      return page.idle();
    },
    // The program has drawn and waits for a key.
    idle: function () { return new Promise(function (resolve) { wake = resolve; }); },
    takeEvent: function () {
      const taken = takeEvent();
      if (taken >= 0 && first_key && sliced) {
        first_key = false;
        say(NOTE_RUNNING);
      }
      return taken;
    },
    // The rows that changed (a bit each in `changed`, row 1 first) and the cursor.
    draw: function (codes, changed, row, column, visible) {
      for (let r = 0; r < ROWS; ++r) {
        if ((changed & (1 << r)) === 0) continue;
        let text = '';
        for (let c = r * COLUMNS; c < (r + 1) * COLUMNS; ++c) text += glyphs[codes[c]];
        const node = rows[r].firstChild;
        if (node !== null && node.nodeType === 3) node.data = text;
        else rows[r].textContent = text;
      }
      screen.dataset.cursorRow = String(row);
      screen.dataset.cursorColumn = String(column);
      screen.dataset.cursorVisible = visible ? 'true' : 'false';
      cursor.style.left = 'calc(' + (column - 1) + ' * var(--cell, 1ch))';
      cursor.style.top = 'calc(' + row + ' * var(--row, 1.2em) - 0.2em)';
      if (keyboard_up || larger_than_window || wider_than_window || spaced || closeUpShown())
        requestAnimationFrame(followCursor);
    },
    // What the program wrote between two waits, its lines each ended by a
    // line feed: one message of the log, which a screen reader reads as it
    // comes. Only the latest are kept, so that the last answer is near.
    announce: function (text) {
      const item = document.createElement('p');
      item.textContent = text.replace(/\n$/, '');
      log.appendChild(item);
      while (log.childElementCount > LOG_MESSAGES) log.firstElementChild.remove();
    },
    endRun: function () { sliced = false; },
    showStart: function () {
      started = true;
      ended = false;
      first_key = true;
      say(NOTE_START);
    },
    showEnd: function () {
      sliced = true;
      ended = true;
      say(NOTE_ENDED);
    },
  };
  return { velorimPage: page, printErr: function (text) { console.error(text); } };
})();
