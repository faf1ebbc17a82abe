// SPDX-License-Identifier: MIT
// The tests that every engine runs on the served page: the dialogue cases
// typed as real keys one at a time and typed ahead (in Firefox and WebKit;
// Chromium types them in run-tests.mjs, from disk too), and what users need
// of the page: heard by a screen reader, whole in any window, a long paste,
// the browser's chords, selecting, remapped keys, a phone's keyboard, the
// looks and the message when the program cannot start.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { COLUMNS, ROWS, character_event } from './support.mjs';
import { axe_in } from './audit.mjs';

// The screen and the page's state, as the page exposes them.
function read(tab) {
  return tab.evaluate(() => {
    const screen = document.getElementById('screen');
    return {
      rows: [...screen.children].map((row) => row.textContent),
      messages: [...document.querySelectorAll('#log > p')].map((message) => message.textContent),
      heard: [...document.querySelectorAll('#log > p')].flatMap((message) => message.textContent.split('\n')),
      note: document.getElementById('note').textContent,
      ...screen.dataset,
    };
  });
}

function settle(tab, { keys_read = 0, ended = false } = {}) {
  return tab.wait(([count, end]) => {
    const d = document.getElementById('screen').dataset;
    if (end) return d.ended === 'true';
    return d.waiting === 'true' && Number(d.keysRead || 0) >= count;
  }, [keys_read, ended]);
}

// Key events dispatched in one task, all queued before the program takes the
// first; each answers whether the page cancelled the browser's action.
function dispatch(tab, events) {
  return tab.evaluate((all) => all.map((e) => {
    const event = new KeyboardEvent('keydown', {
      code: e.code, key: e.key, shiftKey: !!e.shift, ctrlKey: !!e.ctrl, altKey: !!e.alt, metaKey: !!e.meta,
      bubbles: true, cancelable: true,
    });
    document.getElementById('keyboard').dispatchEvent(event);
    return event.defaultPrevented;
  }), events);
}

// Text as a phone's keyboard or a paste gives it, in one beforeinput.
function input_text(tab, text) {
  return tab.evaluate((data) => {
    document.getElementById('keyboard').dispatchEvent(new InputEvent('beforeinput', {
      inputType: 'insertText', data, cancelable: true, bubbles: true,
    }));
  }, text);
}

const keys_of = (text) => [...text].map((c) => (c === '\r' ? { code: 'Enter', key: 'Enter' } : character_event(c)));
const trimmed = (rows) => rows.map((row) => row.trimEnd());

// The box of a row's text from one column to another, in the window's pixels.
function cells_box(tab, row, first, last) {
  return tab.evaluate(([r, a, b]) => {
    const box = document.getElementById('screen').children[r - 1].getBoundingClientRect();
    const cell = box.width / 80;
    return { from: { x: box.left + (a - 1) * cell + 1, y: box.top + box.height / 2 },
      to: { x: box.left + b * cell - 1, y: box.top + box.height / 2 } };
  }, [row, first, last]);
}

// Where the screen's rows are, and whether the page can scroll to each of
// them: the first cell of row 1 and the last of row 25 brought into the
// window by scrolling, nothing left of the page's left edge; and whether
// the whole screen is in the window as it stands.
function reach(tab) {
  return tab.evaluate(() => {
    const rows = [...document.getElementById('screen').children];
    const root = document.documentElement;
    const inside = (box) => box.left >= -0.5 && box.top >= -0.5 && box.right <= root.clientWidth + 0.5 &&
      box.bottom <= root.clientHeight + 0.5;
    const first = rows[0].getBoundingClientRect();
    const cell = first.width / 80;
    window.scrollTo(0, 0);
    const fits = inside(document.getElementById('screen').getBoundingClientRect());
    const top_left = rows[0].getBoundingClientRect();
    const start = inside({ left: top_left.left, top: top_left.top, right: top_left.left + cell, bottom: top_left.bottom });
    // Scrolled as far as it takes to bring row 25's last cell to the window's bottom right.
    const last = rows[24].getBoundingClientRect();
    window.scrollTo(last.right + window.scrollX - root.clientWidth, last.bottom + window.scrollY - root.clientHeight);
    const bottom_right = rows[24].getBoundingClientRect();
    const end = inside({ left: bottom_right.right - cell, top: bottom_right.top, right: bottom_right.right,
      bottom: bottom_right.bottom });
    window.scrollTo(0, 0);
    return { fits, start, end, left: rows[0].getBoundingClientRect().left, height: first.height,
      ratio: window.devicePixelRatio };
  });
}

export function engine_suite(start, { html_name, served, cases }) {
  // Chromium types the cases in run-tests.mjs already, from disk too.
  const typed_elsewhere = start.name === 'chromium';
  const url = (variant = '') => `${served().url}${variant}${html_name}`;
  let engine;
  before(async () => { engine = await start(); });
  after(async () => { await engine?.close(); });

  async function opened(options) {
    const tab = await engine.open(url(), options);
    await settle(tab);
    return tab;
  }

  describe('the dialogue cases', () => {
    for (const c of typed_elsewhere ? [] : cases) {
      for (const ahead of [false, true]) {
        // WebKit runs the page's microtasks between the events that one
        // script dispatches, so there the program takes each key as it is
        // dispatched, and keys meant to stay unread after the end start it
        // again: those cases are typed ahead in Chromium and Firefox only.
        const webkit_restarts = ahead && c.left > 0 && start.name === 'webkit';
        test(`${c.name}, ${ahead ? 'typed ahead' : 'typed'}`, {
          skip: webkit_restarts ? 'WebKit runs the program between dispatched events' : false,
        }, async () => {
          const tab = await opened();
          if (ahead) await dispatch(tab, c.keys);
          else {
            const typed = c.keys.slice(0, c.keys.length - (c.left ?? 0));
            for (let i = 0; i < typed.length; ++i) {
              await tab.press(typed[i]);
              const done = i + 1 === typed.length && !c.waits;
              await settle(tab, done ? { ended: true } : { keys_read: i + 1 });
            }
          }
          await settle(tab, c.waits ? { keys_read: c.keys.length } : { ended: true });
          const seen = await read(tab);
          for (let r = 0; r < ROWS; ++r) {
            assert.equal(seen.rows[r].length, COLUMNS, `row ${r + 1} has ${COLUMNS} glyphs`);
            assert.equal(seen.rows[r].trimEnd(), c.screen[r] ?? '', `row ${r + 1}`);
          }
          if (c.cursor) assert.deepEqual([seen.cursorRow, seen.cursorColumn], [c.cursor.row, c.cursor.column]);
          assert.equal(seen.ended, c.waits ? 'false' : 'true', 'the end');
          if (!c.waits && c.status !== undefined) assert.equal(seen.exitStatus, String(c.status), 'exit status');
          if (!c.waits && ahead && c.left !== undefined) assert.equal(seen.keysLeft, String(c.left), 'keys left');
          assert.deepEqual(tab.errors, []);
          await tab.close();
        });
      }
    }
  });

  // Every message the log was given, as it came (the log keeps the latest only).
  function observe_log(tab) {
    return tab.evaluate(() => {
      window.messages = [];
      new MutationObserver((records) => {
        for (const record of records)
          for (const node of record.addedNodes) window.messages.push([node.nodeName, node.textContent]);
      }).observe(document.getElementById('log'), { childList: true });
    });
  }

  test('a screen reader hears the answer, the refusal and the reminder, once, and not the typed keys', async () => {
    const tab = await opened();
    await observe_log(tab);
    const keys = keys_of('x1999\r12\r25\r3\r1\r2037\r');
    await dispatch(tab, keys);
    await settle(tab, { keys_read: keys.length });
    const messages = await tab.evaluate(() => window.messages);
    assert.deepEqual(messages.filter(([name]) => name !== 'P'), [], 'each message one paragraph');
    const heard = messages.flatMap(([, text]) => text.split('\n'));
    for (const line of ['samedi', ' J\' attend votre choix 1 ou 2 ?',
      'Je ne peux vous donner le jour car l\' année doit être comprise', 'Voulez vous trouver un autre jour?']) {
      assert.ok(heard.includes(line), `heard: ${line}`);
    }
    assert.equal(heard.filter((line) => line === 'année?').length, 2, 'each prompt once');
    assert.deepEqual(heard.filter((line) => /\? .*\d/.test(line)), [], 'no typed key read again');
    assert.deepEqual(heard.filter((line) => /^\s*([-*=])\1{3,}\s*$/.test(line)), [], 'no rule of punctuation');
    assert.ok(heard.length < 40, `${heard.length} lines, not one per key`);
    const roles = await tab.evaluate(() => [document.getElementById('log').getAttribute('role'),
      document.getElementById('display').getAttribute('role'),
      document.getElementById('display').getAttribute('aria-label')]);
    assert.equal(roles[0], 'log');
    assert.equal(roles[1], 'img', 'the screen read once, by its name; its text comes through the log');
    assert.match(roles[2], /Écran du programme/);
    await tab.close();
  });

  test('the log: the answer and the closing question as one message, in order; no label; the latest only; a heading before it', async () => {
    const tab = await opened();
    await tab.press(character_event('x'));
    await settle(tab, { keys_read: 1 });
    await observe_log(tab);
    for (const key of keys_of('1999\r12\r25\r')) await tab.press(key);
    await settle(tab, { keys_read: 10 });
    const messages = await tab.evaluate(() => window.messages);
    const answer = messages.find(([, text]) => text.includes('samedi'));
    assert.ok(answer, JSON.stringify(messages));
    assert.match(answer[1], /^samedi\n(.*\n)?Voulez vous trouver un autre jour\?\n(.*\n)?OUI \(1\) , NON \(2\) \?$/,
      'one message, in order, the rule left out');
    assert.equal(messages.filter(([, text]) => text.includes('samedi')).length, 1, 'once');
    const page = await tab.evaluate(() => {
      const log = document.getElementById('log');
      const rows = document.getElementById('screen').getBoundingClientRect();
      const overlapping = [...document.querySelectorAll('.unseen')].filter((e) => {
        const box = e.getBoundingClientRect();
        return box.bottom > rows.top && box.top < rows.bottom;
      }).map((e) => e.nodeName);
      const before = log.previousElementSibling;
      return {
        named: log.hasAttribute('aria-label') || log.hasAttribute('aria-labelledby'),
        whiteSpace: getComputedStyle(log.lastElementChild).whiteSpace,
        kept: log.childElementCount,
        heading: [before.nodeName, before.textContent],
        overlapping,
      };
    });
    assert.equal(page.named, false, 'no name a reader says before each message');
    assert.equal(page.whiteSpace, 'pre');
    assert.ok(page.kept <= 3, `${page.kept} messages kept`);
    assert.deepEqual(page.heading, ['H2', 'Ce que le programme écrit']);
    assert.deepEqual(page.overlapping, [], 'nothing hidden beside the screen\'s rows');
    await tab.close();
  });

  test('the end note is said in a status region there from the start; keys aimed elsewhere do not start again', async () => {
    const tab = await opened();
    const region = () => tab.evaluate(() => {
      const note = document.getElementById('note');
      return [note.getAttribute('role'), getComputedStyle(note).display, note.textContent];
    });
    const [role, display, first] = await region();
    assert.equal(role, 'status');
    assert.notEqual(display, 'none');
    assert.match(first, /Appuyez sur une touche/, 'the first screen says to press a key');
    assert.match(first, /quitter la page/, 'and how to leave');
    // In the window, with the screen, at a laptop's size.
    await tab.resize(1366, 768);
    await tab.wait(() => {
      const box = document.getElementById('note').getBoundingClientRect();
      return box.height > 0 && box.top >= 0 && box.bottom <= window.innerHeight + 0.5;
    }, null, 5000);
    await tab.press(character_event('x'));
    await settle(tab, { keys_read: 1 });
    const [, running_display] = await region();
    assert.notEqual(running_display, 'none', 'in the tree while empty');
    await dispatch(tab, keys_of('2037\r2\r'));
    await settle(tab, { ended: true });
    assert.match((await region())[2], /Le programme est terminé/);
    // A key with the focus elsewhere (a screen reader's browse mode): left to the browser.
    const left = await tab.evaluate(() => {
      document.getElementById('keyboard').blur();
      return ['End', 'ArrowDown', 'h'].map((key) => {
        const event = new KeyboardEvent('keydown', { key, code: key === 'h' ? 'KeyH' : key, ctrlKey: key === 'End',
          bubbles: true, cancelable: true });
        document.body.dispatchEvent(event);
        return event.defaultPrevented;
      });
    });
    assert.deepEqual(left, [false, false, false], 'not cancelled');
    await tab.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
    assert.equal((await read(tab)).ended, 'true', 'not started again');
    assert.deepEqual(await dispatch(tab, [character_event('z')]), [true]);
    await tab.wait(() => document.getElementById('screen').dataset.ended === 'false', null, 5000);
    await tab.close();
  });

  test('row 25 inside the window, the screen centred, at five window sizes and when resized', async () => {
    const tab = await opened();
    for (const [width, height] of [[1920, 969], [1366, 768], [1280, 720], [740, 360], [360, 740]]) {
      await tab.resize(width, height);
      // Within the window, centred, and as large as one dimension allows (a
      // hinted font's cells grow in whole pixels).
      await tab.wait(() => {
        const screen = document.getElementById('screen').getBoundingClientRect();
        const last = document.getElementById('screen').children[24].getBoundingClientRect();
        const across = document.documentElement.clientWidth;
        const down = window.innerHeight;
        return last.bottom <= down + 0.5 && screen.right <= across + 0.5 && screen.left >= -0.5 &&
          Math.abs(screen.left - (across - screen.right)) <= 2 &&
          (screen.width >= 0.8 * across || last.bottom >= 0.75 * down);
      }, null, 5000).catch(async () => {
        assert.fail(`${width}x${height}: ${JSON.stringify(await tab.evaluate(() => [
          document.getElementById('screen').getBoundingClientRect(),
          document.getElementById('screen').children[24].getBoundingClientRect().bottom,
          document.documentElement.clientWidth, window.innerHeight, window.innerWidth,
          window.visualViewport && [visualViewport.width, visualViewport.height, visualViewport.scale],
          document.getElementById('display').style.fontSize]))}`);
      });
    }
    await tab.close();
  });

  // The browser's zoom on a window of 1366 × 768, from 100 % to 400 % and back.
  test('the browser\'s zoom enlarges the screen to 400 %, every row reachable; at 100 % it fits', {
    skip: start.name === 'webkit' ? 'WebKitWebDriver can neither zoom nor set the device pixel ratio' : false,
  }, async () => {
    const tab = await opened({ width: 1366, height: 768 });
    await dispatch(tab, keys_of('x1999'));
    await settle(tab, { keys_read: 5 });
    const seen = [];
    // Fitted once more at 100 % first, as the note after the first key has it.
    await tab.zoom(2);
    await tab.wait(() => window.devicePixelRatio === 2, null, 5000);
    for (const factor of [1, 2, 4, 2, 1]) {
      await tab.zoom(factor);
      await tab.wait((f) => window.devicePixelRatio === f && window.innerWidth === Math.round(1366 / f), factor, 5000);
      await tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));
      const at = await reach(tab);
      seen.push(at.height * at.ratio);
      assert.ok(at.start && at.end, `${factor * 100} %: row 1's first cell and row 25's last reachable ${JSON.stringify(at)}`);
      assert.ok(at.left >= -0.5, `${factor * 100} %: nothing left of the page`);
      if (factor === 1) assert.ok(at.fits, `the fit holds at 100 % ${JSON.stringify(at)}`);
    }
    const [at100, at200, at400, back200, back100] = seen;
    assert.ok(at200 > 1.9 * at100 && at400 > 1.9 * at200, `a row's height in device pixels: ${seen}`);
    assert.ok(Math.abs(back200 - at200) < 1 && Math.abs(back100 - at100) < 1, `back to where it was: ${seen}`);
    // Typing at 400 % scrolls the cursor into view.
    await tab.zoom(4);
    await tab.wait(() => window.devicePixelRatio === 4, null, 5000);
    await tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));
    await dispatch(tab, keys_of('\r12\r25\r'));
    await settle(tab, { keys_read: 11 });
    await tab.wait(() => {
      const box = document.getElementById('cursor').getBoundingClientRect();
      return box.width > 0 && box.top >= 0 && box.bottom <= window.innerHeight && box.right <= window.innerWidth;
    }, null, 5000);
    await tab.close();
  });

  // WCAG's text spacing, as a user's style sheet sets it over the page's.
  test('under a user\'s text spacing no row is clipped and every row and column can be scrolled to', async () => {
    const tab = await opened({ width: 1366, height: 768 });
    await dispatch(tab, keys_of('x1999\r12\r25\r'));
    await settle(tab, { keys_read: 11 });
    await tab.evaluate(() => {
      const style = document.createElement('style');
      style.textContent = '* { line-height: 1.5 !important; letter-spacing: 0.12em !important; ' +
        'word-spacing: 0.16em !important; } p { margin-bottom: 2em !important; }';
      document.head.appendChild(style);
    });
    await tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const seen = await tab.evaluate(() => {
      const rows = [...document.getElementById('screen').children];
      const root = document.documentElement;
      const font = parseFloat(getComputedStyle(rows[0]).fontSize);
      // A row's box against the glyphs in it (the text's own boxes).
      const clipped = rows.flatMap((row, index) => {
        const box = row.getBoundingClientRect();
        const range = document.createRange();
        range.selectNodeContents(row);
        const text = [...range.getClientRects()];
        const high = Math.max(...text.map((r) => r.height));
        // (WebKit rounds a row's 1lh down to the pixel: a pixel is allowed for the line's height.)
        return box.height + 0.5 < high || box.height + 1 < 1.5 * font || row.scrollHeight > row.clientHeight + 1 ?
          [index + 1] : [];
      });
      // The leftmost column and the rightmost, row 1 and row 25, by scrolling.
      const cell = (row, column) => {
        const range = document.createRange();
        range.setStart(rows[row - 1].firstChild, column - 1);
        range.setEnd(rows[row - 1].firstChild, column);
        return range.getBoundingClientRect();
      };
      const inside = (box) => box.left >= -0.5 && box.top >= -0.5 && box.right <= root.clientWidth + 0.5 &&
        box.bottom <= root.clientHeight + 0.5;
      window.scrollTo(0, 0);
      const first = inside(cell(1, 1));
      const corner = cell(25, 80);
      window.scrollTo(corner.right + window.scrollX - root.clientWidth, corner.bottom + window.scrollY - root.clientHeight);
      const last = inside(cell(25, 80));
      window.scrollTo(0, 0);
      // The cursor after "OUI (1) , NON (2) ? ", on its row.
      const cursor = document.getElementById('cursor').getBoundingClientRect();
      const at = cell(10, 21);
      const row = rows[9].getBoundingClientRect();
      return { clipped, first, last, wide: rows[0].getBoundingClientRect().width, window: root.clientWidth,
        cursor: Math.abs(cursor.left - at.left) < at.width / 2 && cursor.top >= at.bottom - 2 && cursor.bottom <= row.bottom + 0.5 };
    });
    assert.deepEqual(seen.clipped, [], 'rows shorter than their glyphs');
    assert.ok(seen.first, `the first column of row 1 reachable (${seen.wide} px of rows in ${seen.window})`);
    assert.ok(seen.last, 'the last column of row 25 reachable');
    assert.ok(seen.cursor, 'the cursor in its cell');
    await tab.close();
  });

  test('a paste of 1 MiB is typed while the page goes on drawing, and fills the line to 255', async () => {
    const tab = await opened();
    const size = 1 << 20;
    // Animation frames counted while the text is typed: the page yields.
    await tab.evaluate(() => {
      window.frames_seen = 0;
      const count = () => { window.frames_seen += 1; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    });
    await input_text(tab, `x${'0'.repeat(size)}\r`);
    await tab.wait((n) => Number(document.getElementById('screen').dataset.keysRead) >= n &&
      document.getElementById('screen').dataset.waiting === 'true', size + 2, 120000);
    const seen = await read(tab);
    const frames = await tab.evaluate(() => window.frames_seen);
    assert.ok(frames >= 2, `${frames} frames drawn while it was typed`);
    assert.deepEqual(trimmed(seen.rows.slice(0, 5)),
      [`année? ${'0'.repeat(73)}`, '0'.repeat(80), '0'.repeat(80), '0'.repeat(22), '']);
    assert.match(seen.rows[6], /Je ne peux vous donner le jour/);
    await tab.close();
  });

  test('Meta chords, the zoom and F5, F6, F11, F12 are left to the browser; the dialogue\'s keys stay the program\'s', async () => {
    const tab = await opened();
    const chords = [{ code: 'KeyR', key: 'r', meta: true }, { code: 'KeyL', key: 'l', meta: true },
      { code: 'KeyC', key: 'c', meta: true }, { code: 'Equal', key: '=', ctrl: true },
      { code: 'Digit0', key: '0', ctrl: true }, { code: 'F5', key: 'F5' }, { code: 'F5', key: 'F5', ctrl: true },
      { code: 'F6', key: 'F6' }, { code: 'F11', key: 'F11' }, { code: 'F12', key: 'F12' }];
    assert.deepEqual(await dispatch(tab, chords), chords.map(() => false), 'not cancelled');
    assert.deepEqual(await dispatch(tab, [character_event('z')]), [true]);
    await settle(tab, { keys_read: 1 });
    const seen = await read(tab);
    assert.equal(seen.keysRead, '1', 'the chords typed nothing, and nothing was stored');
    assert.equal(seen.lastKey, '7A 2C');
    // Ctrl+C, Tab, Escape, the arrows and the other function keys stay the program's.
    const programs = [{ code: 'KeyC', key: 'c', ctrl: true, as: '03 2E' }, { code: 'Tab', key: 'Tab', as: '09 0F' },
      { code: 'Escape', key: 'Escape', as: '1B 01' }, { code: 'ArrowLeft', key: 'ArrowLeft', as: '00 4B' },
      { code: 'ArrowUp', key: 'ArrowUp', as: '00 48' }, { code: 'F1', key: 'F1', as: '00 3B' },
      { code: 'F4', key: 'F4', as: '00 3E' }, { code: 'F10', key: 'F10', as: '00 44' }];
    for (const [i, key] of programs.entries()) {
      assert.deepEqual(await dispatch(tab, [key]), [true], key.code);
      await settle(tab, { keys_read: 2 + i });
      assert.equal((await read(tab)).lastKey, key.as, key.code);
    }
    const help = await tab.evaluate(() => document.getElementById('help').textContent);
    assert.match(help, /quitter la page au clavier/);
    assert.match(help, /F5, F6, F11, F12/);
    assert.match(help, /copier/);
    await tab.close();
  });

  test('WebKit\'s ways: the input after a key left to the browser types nothing; Shift+Tab named Unidentified is 00 0F', async () => {
    const tab = await opened();
    const typed = await tab.evaluate(() => {
      const k = document.getElementById('keyboard');
      const down = new KeyboardEvent('keydown', { code: 'KeyR', key: 'r', metaKey: true, bubbles: true, cancelable: true });
      k.dispatchEvent(down);
      const input = new InputEvent('beforeinput', { inputType: 'insertText', data: 'r', bubbles: true, cancelable: true });
      k.dispatchEvent(input);
      k.dispatchEvent(new KeyboardEvent('keyup', { code: 'KeyR', key: 'r', metaKey: true, bubbles: true }));
      return [down.defaultPrevented, input.defaultPrevented];
    });
    assert.deepEqual(typed, [false, true], 'the chord left to the browser, its letter not typed');
    await dispatch(tab, [character_event('z')]);
    await settle(tab, { keys_read: 1 });
    assert.equal((await read(tab)).lastKey, '7A 2C', 'nothing typed before z');
    assert.deepEqual(await dispatch(tab, [{ code: 'Tab', key: 'Unidentified', shift: true }]), [true]);
    await settle(tab, { keys_read: 2 });
    assert.equal((await read(tab)).lastKey, '00 0F');
    // The same by the engine's own input: a Meta chord (Super) types
    // nothing, Shift+Tab is 00 0F whatever the engine names it.
    await tab.press({ code: 'KeyL', key: 'l', meta: true });
    await tab.press({ code: 'Tab', key: 'Tab', shift: true });
    await settle(tab, { keys_read: 3 });
    const seen = await read(tab);
    assert.deepEqual([seen.keysRead, seen.lastKey], ['3', '00 0F'], 'the chord typed nothing');
    assert.equal(seen.rows[0].trimEnd(), 'année?');
    await tab.close();
  });

  test('a phone keyboard\'s replacement and word deletion give the line that keys typing the same give', async () => {
    // One tab after the other: WebKit's driver has one window.
    const phone = await opened();
    const input = (tab, steps) => tab.evaluate((all) => {
      const k = document.getElementById('keyboard');
      for (const [inputType, data, select] of all) {
        if (select) k.setSelectionRange(k.value.length - select, k.value.length);
        k.dispatchEvent(new InputEvent('beforeinput', { inputType, data, cancelable: true, bubbles: true }));
      }
    }, steps);
    // "1998" autocorrected to "1999", Enter; "1 3" then its last word deleted and "2" typed.
    await input(phone, [['insertText', 'x'], ['insertText', '1998'], ['insertReplacementText', '1999', 4],
      ['insertLineBreak', null], ['insertText', '1 3'], ['deleteWordBackward', null], ['insertText', '2']]);
    // x, 1998, Backspace, 9, Enter, 1 3, Backspace, 2.
    await settle(phone, { keys_read: 13 });
    const seen = await read(phone);
    await phone.close();
    const by_keys = await opened();
    await dispatch(by_keys, keys_of('x1999\r1 2'));
    await settle(by_keys, { keys_read: 9 });
    assert.deepEqual(trimmed(seen.rows.slice(0, 2)), trimmed((await read(by_keys)).rows.slice(0, 2)));
    assert.deepEqual(trimmed(seen.rows.slice(0, 2)), ['année? 1999', 'mois? 1 2']);
    assert.equal(seen.keysRead, '13', 'a Backspace for each character replaced');
    await by_keys.close();
  });

  test('a drag selects the answer after the end and keeps it; a click without a drag starts again', async () => {
    const tab = await opened();
    await dispatch(tab, keys_of('x1999\r12\r25\r2\r'));
    await settle(tab, { ended: true });
    const before = await read(tab);
    assert.equal(before.rows[3].trimEnd(), 'samedi');
    const box = await cells_box(tab, 4, 1, 6);
    await tab.drag(box.from, box.to);
    await tab.wait(() => window.getSelection().toString().includes('samedi'), null, 5000);
    // Two frames later the program has not started again.
    await tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const kept = await read(tab);
    assert.equal(kept.ended, 'true', 'not started again');
    assert.equal(kept.rows[3].trimEnd(), 'samedi');
    assert.ok((await tab.evaluate(() => window.getSelection().toString())).includes('samedi'), 'still selected');
    const cell = await cells_box(tab, 10, 40, 40);
    await tab.click(cell.from.x, cell.from.y);
    await tab.wait(() => document.getElementById('screen').dataset.ended === 'false', null, 5000);
    await tab.close();
  });

  test('a drag during the dialogue selects the prompt, and the next key still reaches the program', async () => {
    const tab = await opened();
    await dispatch(tab, keys_of('x19'));
    await settle(tab, { keys_read: 3 });
    const box = await cells_box(tab, 1, 1, 6);
    await tab.drag(box.from, box.to);
    await tab.wait(() => window.getSelection().toString().includes('année'), null, 5000);
    await tab.press(character_event('9'));
    await settle(tab, { keys_read: 4 });
    assert.equal((await read(tab)).rows[0].trimEnd(), 'année? 199');
    await tab.close();
  });

  test('remapped Backspace and Enter edit by their meaning; decomposed text is composed', async () => {
    const tab = await opened();
    await dispatch(tab, [...keys_of('x19998'), { code: 'CapsLock', key: 'Backspace' }, { code: 'KeyJ', key: 'Enter' }]);
    await settle(tab, { keys_read: 8 });
    await input_text(tab, 'e\u0301');
    await settle(tab, { keys_read: 9 });
    const seen = await read(tab);
    assert.deepEqual(trimmed(seen.rows.slice(0, 2)), ['année? 1999', 'mois? é']);
    await tab.close();
  });

  test('a phone\'s keyboard: text, Backspace and Enter from input events, a composition when it ends', async () => {
    const tab = await opened();
    await tab.evaluate(() => {
      const k = document.getElementById('keyboard');
      const input = (inputType, data) => k.dispatchEvent(new InputEvent('beforeinput', {
        inputType, data, cancelable: true, bubbles: true }));
      input('insertText', 'x');
      input('insertText', '19998');
      input('deleteContentBackward', null);
      input('insertLineBreak', null);
      k.dispatchEvent(new CompositionEvent('compositionend', { data: '12', bubbles: true }));
    });
    await settle(tab, { keys_read: 10 });
    const seen = await read(tab);
    assert.deepEqual(trimmed(seen.rows.slice(0, 2)), ['année? 1999', 'mois? 12']);
    await tab.close();
  });

  test('the looks: no request but the page, no phone note on a desktop once a key is taken, the banner in the page', async () => {
    const before = served().requests.length;
    const tab = await opened();
    const seen = await read(tab);
    assert.match(seen.note, /Appuyez sur une touche/, 'the note at the start says to press a key');
    await dispatch(tab, [character_event('x')]);
    await settle(tab, { keys_read: 1 });
    assert.equal((await read(tab)).note, '', 'no note while the program runs on a desktop');
    assert.match(seen.rows[2], /VOTRE JOUR DE NAISSANCE/);
    await tab.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
    assert.deepEqual(served().requests.slice(before), [`/${html_name}`], 'no favicon asked for, nothing fetched');
    await tab.close();
  });

  audit_suite(opened);

  for (const [variant, reason] of [['nowasm/', 'without WebAssembly'], ['csp/', 'under a policy that forbids WebAssembly']]) {
    test(`a French message ${reason}`, async () => {
      const tab = await engine.open(url(variant));
      await tab.wait(() => document.getElementById('note').textContent !== '', null, 10000);
      const { note, rows, cursorRow, cursorColumn } = await read(tab);
      assert.match(note, /Le programme ne peut pas démarrer : ce navigateur n’exécute pas WebAssembly/);
      // The first screen is in the page itself, written there when it was
      // built, with its cursor.
      const banner = cases.find((c) => c.name === 'banner');
      assert.deepEqual(rows.map((row) => row.trimEnd()), Array.from({ length: ROWS }, (_, r) => banner.screen[r] ?? ''));
      assert.deepEqual([cursorRow, cursorColumn], [banner.cursor.row, banner.cursor.column]);
      await tab.close();
    });
  }
}

// Appended to each engine's suite by engine_suite.
export function audit_suite(opened_page) {
  test('axe-core, WCAG 2.1 A and AA and best practice: no violation, nothing incomplete, at the banner and at the end', async () => {
    const tab = await opened_page();
    assert.deepEqual(await axe_in(tab), { violations: [], incomplete: [] }, 'at the banner');
    await dispatch(tab, keys_of('x1999\r12\r25\r2\r'));
    await settle(tab, { ended: true });
    assert.deepEqual(await axe_in(tab), { violations: [], incomplete: [] }, 'at the end');
    await tab.close();
  });
}
