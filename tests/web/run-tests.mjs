// SPDX-License-Identifier: MIT
// The browser edition in headless Chromium: every dialogue case typed as
// real key events, the key table, a phone's keyboard, a paste, the glyphs and
// the start again, on the page opened from disk and from a local server; then
// engine-tests.mjs in each engine named by VELORIM_ENGINES (by default
// chromium,firefox,webkit; WebKit needs a display, as under xvfb-run).
//
//   node run-tests.mjs build/web/velorim.html [screenshot.png]
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join, resolve } from 'node:path';
import { ENGINES } from './engines.mjs';
import { engine_suite } from './engine-tests.mjs';
import { lighthouse_scores } from './audit.mjs';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import {
  COLUMNS, ROWS, character_event, here, launch, page_locations, press, probe_page, read_cases, read_key_table,
  read_screen, serve, settle,
} from './support.mjs';

// The tests read the test build's probe; Lighthouse audits the product page.
const product = resolve(process.argv[2] || join(here, '../../build/web/velorim.html'));
const html = probe_page(product);
const screenshot = process.argv[3] ? resolve(process.argv[3]) : null;
const cases = read_cases(join(here, '../dialogue'));
const key_table = read_key_table(join(here, '../keyboard_events.table'));

let browser;
let served;
before(async () => {
  browser = await launch();
  served = await serve(dirname(html));
});
after(async () => {
  await browser?.close();
  served?.server.close();
});

async function open(location, options = {}) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('requestfailed', (request) => errors.push(`failed request ${request.url()}`));
  await page.goto(location);
  const cdp = await context.newCDPSession(page);
  await settle(page);
  return { page, cdp, errors, context };
}

async function type(cdp, events) {
  for (const event of events) await press(cdp, event);
}

// Key events dispatched in one task, so that all are queued before the
// program takes the first.
function type_ahead(page, events) {
  return page.evaluate((all) => {
    const target = document.getElementById('keyboard');
    for (const e of all) {
      target.dispatchEvent(new KeyboardEvent('keydown', {
        code: e.code, key: e.key, shiftKey: !!e.shift, ctrlKey: !!e.ctrl, altKey: !!e.alt,
        bubbles: true, cancelable: true,
      }));
    }
  }, events);
}

function check_rows(actual, expected_rows, name) {
  for (let r = 0; r < ROWS; ++r) {
    assert.equal(actual.rows[r].length, COLUMNS, `${name}: row ${r + 1} has ${COLUMNS} glyphs`);
    assert.equal(actual.rows[r].trimEnd(), expected_rows[r] ?? '', `${name}: row ${r + 1}`);
  }
  assert.equal(actual.elements, ROWS, `${name}: the rows hold text only`);
}

for (const where of ['disk', 'server']) {
  describe(`the page from ${where}`, () => {
    const location = () => (where === 'disk' ? page_locations(html).disk : served.url + page_locations(html).server);

    // One by one as trusted key events, each after the program has taken
    // the one before (keys meant to stay unread at the end are not typed:
    // after the end a key starts the program again); and all at once, queued
    // before the program takes the first, as a fast typist would.
    for (const c of cases) {
      for (const burst of [false, true]) {
        test(`${c.name}, ${burst ? 'typed ahead' : 'typed'}`, async () => {
          const { page, cdp, errors, context } = await open(location());
          if (burst) await type_ahead(page, c.keys);
          else await type(cdp, c.keys.slice(0, c.keys.length - (c.left ?? 0)));
          if (c.waits) await settle(page, { keys_read: c.keys.length });
          else await settle(page, { ended: true });
          const seen = await read_screen(page);
          check_rows(seen, c.screen, c.name);
          if (c.cursor) {
            assert.equal(seen.cursorRow, c.cursor.row, 'cursor row');
            assert.equal(seen.cursorColumn, c.cursor.column, 'cursor column');
            if (c.cursor.visible) assert.equal(seen.cursorVisible, c.cursor.visible, 'cursor shown');
          }
          assert.equal(seen.drawnCursor.shown, seen.cursorVisible === 'true', 'the cursor drawn only while shown');
          if (seen.drawnCursor.shown) {
            assert.deepEqual([seen.drawnCursor.row, seen.drawnCursor.column],
              [Number(seen.cursorRow), Number(seen.cursorColumn)], 'the cursor drawn in its cell');
          }
          assert.equal(seen.ended, c.waits ? 'false' : 'true', 'the end');
          if (!c.waits && c.status !== undefined) assert.equal(seen.exitStatus, String(c.status), 'exit status');
          if (!c.waits && burst && c.left !== undefined) assert.equal(seen.keysLeft, String(c.left), 'keys left');
          if (where === 'disk' && !burst && c.name === 'accepted_1999_12_25' && screenshot) {
            await page.screenshot({ path: screenshot, fullPage: true });
          }
          assert.deepEqual(errors, [], 'no page error, no request');
          await context.close();
        });
      }
    }

    test('the key table, as key events, with nothing scrolled and the page kept', async () => {
      const { page, cdp, errors, context } = await open(location());
      await page.evaluate(() => {
        window.stillHere = true;
        // After the page's own handler: was the browser's action cancelled?
        window.keydowns = [];
        window.addEventListener('keydown', (e) => window.keydowns.push([e.code, e.key, e.defaultPrevented]));
      });
      const sentinel = character_event('z');
      let program_keys = 0;
      for (const row of key_table) {
        if (row.event.alt_graph) continue;  // DevTools input cannot hold AltGr
        const before = Number((await read_screen(page)).keysRead || 0);
        if (row.fate === 'program') {
          // Pressed for real: the program's keys are cancelled, so the
          // browser does nothing with them.
          await press(cdp, row.event);
          program_keys += 1;
        } else {
          // The browser's keys as events of the page's own, which have no
          // default action (a real F5 would reload): left uncancelled.
          const prevented = await page.evaluate((e) => {
            const event = new KeyboardEvent('keydown', {
              code: e.code, key: e.key, shiftKey: e.shift, ctrlKey: e.ctrl, altKey: e.alt, metaKey: e.meta,
              isComposing: e.composing, bubbles: true, cancelable: true,
            });
            document.getElementById('keyboard').dispatchEvent(event);
            window.keydowns.pop();
            return event.defaultPrevented;
          }, row.event);
          assert.equal(prevented, false, `line ${row.line}: left to the browser`);
        }
        if (row.expected === null) await press(cdp, sentinel);
        await settle(page, { keys_read: before + 1 });
        const seen = await read_screen(page);
        assert.equal(Number(seen.keysRead), before + 1, `line ${row.line}: one key read`);
        assert.equal(seen.lastKey, row.expected ?? '7A 2C', `line ${row.line}: ${row.event.code} ${row.event.key}`);
      }
      assert.deepEqual(await page.evaluate(() => [window.stillHere, window.scrollX, window.scrollY]), [true, 0, 0]);
      // Every key of the program's is taken from the browser: nothing
      // scrolls, reloads or moves focus.
      const seen_keydowns = await page.evaluate(() => window.keydowns);
      assert.ok(seen_keydowns.length >= program_keys, 'every key event seen');
      assert.deepEqual(seen_keydowns.filter(([, , prevented]) => !prevented), []);
      assert.deepEqual(errors, []);
      await context.close();
    });

    test('a phone in portrait: all 80 columns, a tap, the on-screen keyboard', async () => {
      const phone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
      const { page, cdp, errors, context } = await open(location(), phone);
      const fits = await page.evaluate(() => {
        const row = document.querySelector('#screen > div');
        return row.getBoundingClientRect().right <= document.documentElement.clientWidth + 0.5 &&
          row.scrollWidth <= row.clientWidth + 1;
      });
      assert.ok(fits, 'the 80 columns fit the width');
      await page.$eval('#keyboard', (k) => k.blur());
      await page.tap('#display');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard', 'a tap focuses the keyboard');
      // The banner's key, then a year typed and mended on the on-screen keyboard.
      await cdp.send('Input.insertText', { text: 'x' });
      await cdp.send('Input.insertText', { text: '19998' });
      await page.$eval('#keyboard', (k) => k.dispatchEvent(
        new InputEvent('beforeinput', { inputType: 'deleteContentBackward', cancelable: true, bubbles: true })));
      await page.$eval('#keyboard', (k) => k.dispatchEvent(
        new InputEvent('beforeinput', { inputType: 'insertLineBreak', cancelable: true, bubbles: true })));
      // The month through an input method's composition, given when it ends.
      await cdp.send('Input.imeSetComposition', { text: '1', selectionStart: 1, selectionEnd: 1 });
      await cdp.send('Input.imeSetComposition', { text: '12', selectionStart: 2, selectionEnd: 2 });
      await cdp.send('Input.insertText', { text: '12' });
      await settle(page, { keys_read: 10 });
      const seen = await read_screen(page);
      assert.equal(seen.keysRead, '10', 'x, 19998, Backspace, Enter, 12: each once');
      assert.equal(seen.rows[0].trimEnd(), 'année? 1999');
      assert.equal(seen.rows[1].trimEnd(), 'mois? 12');
      // A screen reader hears the prompts, not the keys typed; the page speaks French.
      assert.deepEqual(await page.$$eval('#log > p', (lines) => lines.map((l) => l.textContent).slice(-2)),
        ['année?', 'mois?']);
      assert.equal(await page.getAttribute('html', 'lang'), 'fr');
      assert.deepEqual(errors, []);
      await context.close();
    });

    test('a paste is typed in order, and stays text', async () => {
      const { page, cdp, errors, context } = await open(location());
      await context.grantPermissions(['clipboard-read', 'clipboard-write']);
      await page.$eval('#keyboard', (k) => k.focus());
      // Ctrl+V as a user presses it: the browser pastes the clipboard.
      const paste = async (text) => {
        await page.evaluate((t) => navigator.clipboard.writeText(t), text);
        await press(cdp, { code: 'KeyV', key: 'v', ctrl: true });
      };
      await paste('x<b>1</b>');
      await settle(page, { keys_read: 9 });
      const typed = await read_screen(page);
      assert.equal(typed.rows[0].trimEnd(), 'année? <b>1</b>');
      assert.equal(typed.elements, ROWS, 'the rows hold text only');
      await paste('\r\n1\r\n1999\n12\n25\n2\n');
      await settle(page, { ended: true });
      const seen = await read_screen(page);
      assert.deepEqual(seen.rows.slice(0, 4).map((row) => row.trimEnd()),
        ['année? 1999', 'mois? 12', 'jour? 25', 'samedi']);
      assert.deepEqual(errors, []);
      await context.close();
    });

    test('the end offers to start again, and a key does', async () => {
      const { page, cdp, errors, context } = await open(location());
      await type(cdp, [...'x2037'].map(character_event));
      await press(cdp, { code: 'Enter', key: 'Enter' });
      await press(cdp, character_event('2'));
      await press(cdp, { code: 'Enter', key: 'Enter' });
      await settle(page, { ended: true });
      const note = await page.textContent('#note');
      assert.match(note, /recommencer/);
      await press(cdp, { code: 'Space', key: ' ' });
      await page.waitForFunction(() => document.getElementById('screen').dataset.ended === 'false');
      await settle(page);
      const seen = await read_screen(page);
      assert.match(seen.rows[2], /VOTRE JOUR DE NAISSANCE/);
      assert.deepEqual(errors, []);
      await context.close();
    });
  });
}

test('every one of the 256 glyphs is drawn with a visible shape, one cell wide', async () => {
  const { page, context } = await open(page_locations(html).disk);
  const faults = await page.evaluate(() => {
    const display = document.getElementById('display');
    const style = getComputedStyle(display);
    const size = 32;
    const font = `${size}px ${style.fontFamily}`;
    const canvas = document.createElement('canvas');
    canvas.width = size * 2;
    canvas.height = size * 2;
    const g = canvas.getContext('2d', { willReadFrequently: true });
    g.font = font;
    const cell = g.measureText('M').width;
    const shape = (text) => {
      g.fillStyle = '#000';
      g.fillRect(0, 0, canvas.width, canvas.height);
      g.fillStyle = '#fff';
      g.textBaseline = 'top';
      g.fillText(text, size / 2, size / 2);
      const pixels = g.getImageData(0, 0, canvas.width, canvas.height).data;
      let lit = 0;
      let signature = '';
      for (let i = 0; i < pixels.length; i += 4) {
        if (pixels[i] > 64) ++lit;
        signature += pixels[i] > 64 ? '1' : '0';
      }
      return { lit, signature };
    };
    const missing = shape('\u{10FFFD}').signature;  // a code point no font has
    const glyphs = [...document.getElementById('screen').dataset.glyphs];
    const out = [];
    glyphs.forEach((glyph, code) => {
      // 00h, 20h and FFh (a no-break space) are the blanks of code page 437.
      const blank = code === 0x00 || code === 0x20 || code === 0xff;
      const drawn = shape(glyph);
      const width = g.measureText(glyph).width;
      if (blank && drawn.lit !== 0) out.push(`${code.toString(16)}: a blank with a shape`);
      if (!blank && drawn.lit === 0) out.push(`${code.toString(16)}: nothing drawn`);
      if (!blank && drawn.signature === missing) out.push(`${code.toString(16)}: the missing-glyph box`);
      if (Math.abs(width - cell) > 0.5) out.push(`${code.toString(16)}: ${width} wide, not ${cell}`);
    });
    return out;
  });
  assert.deepEqual(faults, []);
  await context.close();
});

test('forced colours keep the cursor visible; no blinking under reduced motion; the phone note on touch screens', async () => {
  const { page, context } = await open(served.url + page_locations(html).server);
  await page.emulateMedia({ forcedColors: 'active', reducedMotion: 'reduce' });
  await page.keyboard.press('x');
  await settle(page, { keys_read: 1 });
  const looks = await page.evaluate(() => {
    const cursor = getComputedStyle(document.getElementById('cursor'));
    const display = getComputedStyle(document.getElementById('display'));
    return { cursor: cursor.backgroundColor, back: display.backgroundColor, text: display.color,
      animation: cursor.animationName };
  });
  assert.notEqual(looks.cursor, looks.back, 'the cursor unlike the background');
  assert.equal(looks.cursor, looks.text, 'the cursor in the text\'s colour');
  assert.notEqual(looks.text, looks.back);
  assert.equal(looks.animation, 'none');
  await context.close();
  const phone = await open(served.url + page_locations(html).server,
    { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
  assert.match(await phone.page.textContent('#note'), /Touchez l’écran/);
  await phone.context.close();
});

// What a screen reader gets, from Chromium's own accessibility tree.
test('the accessibility tree: a status region from the start, the log unnamed after its heading, the end note in it', async () => {
  const { page, cdp, context } = await open(served.url + page_locations(html).server);
  await cdp.send('Accessibility.enable');
  const tree = async () => {
    const nodes = (await cdp.send('Accessibility.getFullAXTree')).nodes.filter((n) => !n.ignored);
    const by_id = new Map(nodes.map((n) => [n.nodeId, n]));
    const within = (node, role) => {
      for (let at = node; at; at = by_id.get(at.parentId)) if (at.role?.value === role) return true;
      return false;
    };
    const texts = (role) => nodes.filter((n) => n.role?.value === 'StaticText' && within(n, role))
      .map((n) => n.name?.value ?? '');
    return { nodes, texts };
  };
  let { nodes, texts } = await tree();
  const log = nodes.find((n) => n.role?.value === 'log');
  assert.ok(nodes.some((n) => n.role?.value === 'status'), 'the status region');
  assert.ok(log, 'the log');
  assert.equal(log.name?.value ?? '', '', 'the log has no name said before each message');
  assert.ok(nodes.some((n) => n.role?.value === 'heading' && n.name?.value === 'Ce que le programme écrit'));
  assert.match(texts('status').join(' '), /Appuyez sur une touche/);
  await type(cdp, [...'x1999'].map(character_event));
  await press(cdp, { code: 'Enter', key: 'Enter' });
  await settle(page, { keys_read: 6 });
  ({ nodes, texts } = await tree());
  assert.ok(nodes.some((n) => n.role?.value === 'status'), 'still there while empty');
  for (const key of [...'12', 'Enter', ...'25', 'Enter', '2', 'Enter']) {
    await press(cdp, key === 'Enter' ? { code: 'Enter', key: 'Enter' } : character_event(key));
  }
  await settle(page, { ended: true });
  ({ nodes, texts } = await tree());
  assert.match(texts('status').join(' '), /Le programme est terminé/);
  const heard = texts('log').join('\n');
  assert.match(heard, /samedi\nVoulez vous trouver un autre jour\?\nOUI \(1\) , NON \(2\) \?/);
  assert.doesNotMatch(heard, /----|\*\*\*\*|====/);
  await context.close();
});

test('keys pressed before the program has started are kept, and its drawing replaces the first screen', async () => {
  const context = await browser.newContext();
  // Typed as soon as the document is parsed, before the WebAssembly is ready.
  await context.addInitScript(() => document.addEventListener('DOMContentLoaded', () => {
    window.started_before = document.getElementById('screen').dataset.ended === 'false' &&
      !document.getElementById('screen').dataset.waiting;
    for (const [code, key] of [['KeyX', 'x'], ['Digit1', '1'], ['Digit9', '9']]) {
      document.dispatchEvent(new KeyboardEvent('keydown', { code, key, bubbles: true, cancelable: true }));
    }
  }));
  const page = await context.newPage();
  await page.goto(served.url + page_locations(html).server);
  await settle(page, { keys_read: 3 });
  assert.equal(await page.evaluate(() => window.started_before), true, 'typed before the program waited');
  const seen = await read_screen(page);
  assert.equal(seen.rows[0].trimEnd(), 'année? 19');
  assert.equal(seen.rows[2].trim(), '');
  await context.close();
});

test('a phone in landscape with its keyboard open: the fit stays and the cursor\'s row scrolls into view', async () => {
  const phone = { viewport: { width: 740, height: 360 }, isMobile: true, hasTouch: true };
  const { page, cdp, context } = await open(served.url + page_locations(html).server, phone);
  await type(cdp, [...'x1999'].map(character_event));
  for (const text of ['12', '25']) {
    await press(cdp, { code: 'Enter', key: 'Enter' });
    await type(cdp, [...text].map(character_event));
  }
  await press(cdp, { code: 'Enter', key: 'Enter' });
  await settle(page, { keys_read: 11 });
  await page.$eval('#keyboard', (k) => k.focus());
  const font = await page.$eval('#display', (d) => d.style.fontSize);
  // The on-screen keyboard takes the lower part of the window.
  await page.setViewportSize({ width: 740, height: 90 });
  await page.waitForFunction(() => {
    const row = Number(document.getElementById('screen').dataset.cursorRow);
    const box = document.getElementById('screen').children[row - 1].getBoundingClientRect();
    return row > 5 && box.top >= 0 && box.bottom <= window.innerHeight + 0.5;
  }, null, { timeout: 5000 });
  assert.equal(await page.$eval('#display', (d) => d.style.fontSize), font, 'the fit stays');
  await context.close();
});

// A phone in portrait, 390 and 320 CSS pixels wide: the question, what is
// typed and the answer in text of at least 14 CSS pixels, inside the
// window's width; the help in a touch screen's words.
for (const [width, height] of [[390, 844], [320, 568]]) {
  test(`a phone in portrait, ${width} × ${height}: the question, the typing and the answer readable`, async () => {
    const phone = { viewport: { width, height }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
    const { page, cdp, errors, context } = await open(served.url + page_locations(html).server, phone);
    // The close-up follows the screen by the next animation frame.
    const frames = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));
    const readable = async (text) => frames().then(() => page.evaluate((wanted) => {
      const root = document.documentElement;
      const line = [...document.querySelectorAll('#closeup > *')].find((l) => l.textContent.trim() === wanted);
      if (!line) return `no line ${wanted} in ${document.getElementById('closeup').textContent}`;
      const box = line.getBoundingClientRect();
      const size = parseFloat(getComputedStyle(line).fontSize);
      if (size < 14) return `${wanted}: ${size} px`;
      if (box.left < 0 || box.right > root.clientWidth + 0.5) return `${wanted}: outside the width`;
      if (root.scrollWidth > root.clientWidth) return 'the page scrolls sideways';
      return 'readable';
    }, text));
    await cdp.send('Input.insertText', { text: 'x' });
    await cdp.send('Input.insertText', { text: '19' });
    await settle(page, { keys_read: 3 });
    assert.equal(await readable('année? 19'), 'readable', 'the question and what is typed');
    await cdp.send('Input.insertText', { text: '99\n12\n25\n' });
    await settle(page, { keys_read: 12 });
    for (const line of ['année? 1999', 'samedi', 'OUI (1) , NON (2) ?']) assert.equal(await readable(line), 'readable');
    // The whole screen stays above it, all 80 columns.
    const screen = await page.$eval('#screen', (s) => s.getBoundingClientRect().right);
    assert.ok(screen <= width + 0.5, 'the 80 columns inside the width');
    const said = await page.evaluate(() => document.body.innerText);
    assert.match(said, /Touchez l’écran/);
    assert.doesNotMatch(said, /Ctrl|Cmd|clic droit/, 'no keyboard or mouse words on a touch screen');
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test('printed on A4: the whole screen, dark on white', async () => {
  const { page, cdp, errors, context } = await open(served.url + page_locations(html).server,
    { viewport: { width: 1366, height: 768 } });
  const folder = mkdtempSync(join(tmpdir(), 'velorim-print-'));
  const printed = async (name) => {
    const file = join(folder, `${name}.pdf`);
    await page.pdf({ path: file, format: 'A4' });
    const pages = /Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [file], { encoding: 'utf8' }))[1];
    return { pages: Number(pages), text: execFileSync('pdftotext', [file, '-'], { encoding: 'utf8' }) };
  };
  // The banner's rows reach both edges of the screen.
  const banner = await printed('banner');
  assert.equal(banner.pages, 1, 'one page');
  assert.ok(banner.text.includes('*'.repeat(78)), 'row 1 whole');
  assert.match(banner.text, /http:\/\/www\.example\.org\/velorim\s+ou\s+http:\/\/www\.example\.net\/velorim/, 'row 16 whole');
  assert.match(banner.text, /CHERCHEZ VOTRE JOUR/);
  await type(cdp, [...'x1999\r12\r25\r'].map((c) => (c === '\r' ? { code: 'Enter', key: 'Enter' } : character_event(c))));
  await settle(page, { keys_read: 11 });
  const answer = await printed('answer');
  for (const line of ['année? 1999', 'samedi', 'OUI (1) , NON (2) ?']) assert.ok(answer.text.includes(line), line);
  await page.emulateMedia({ media: 'print' });
  const looks = await page.evaluate(() => {
    const style = getComputedStyle(document.getElementById('display'));
    const page_style = getComputedStyle(document.body);
    const light = (colour) => {
      const [r, g, b] = colour.match(/\d+/g).map(Number);
      return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
    };
    return { text: light(style.color), back: light(style.backgroundColor), page: light(page_style.backgroundColor),
      cursor: getComputedStyle(document.getElementById('cursor')).display };
  });
  assert.ok(looks.text < 0.2, `dark text: ${looks.text}`);
  assert.ok(looks.back > 0.9 && looks.page > 0.9, 'on white');
  assert.equal(looks.cursor, 'none', 'no cursor on paper');
  assert.deepEqual(errors, []);
  await context.close();
});

// Lighthouse's performance is a timing of this machine, said and kept for
// doc/web.md (build/web/lighthouse.json), not a pass or a fail; the other
// categories are the page's own and must be 1.
describe('Lighthouse 12, on the served page', () => {
  const kept = {};
  after(() => writeFileSync(join(dirname(product), 'lighthouse.json'), `${JSON.stringify(kept, null, 2)}\n`));
  for (const form_factor of ['desktop', 'mobile']) {
    test(form_factor, async (t) => {
      const { scores, short, version } = await lighthouse_scores(served.url + page_locations(product).server, form_factor);
      kept[form_factor] = { version, scores, short };
      t.diagnostic(`${form_factor}: ${JSON.stringify(scores)} ${short.join(', ')}`);
      for (const category of ['accessibility', 'best-practices', 'seo'])
        assert.equal(scores[category], 1, `${category}: ${short.join(', ')}`);
      assert.ok(scores.performance > 0, 'performance measured');
    });
  }
});

for (const name of (process.env.VELORIM_ENGINES || 'chromium,firefox,webkit').split(',')) {
  describe(`${name}, the page from a server`, () => {
    engine_suite(ENGINES[name], {
      html_name: page_locations(html).server, served: () => served, cases,
    });
  });
}
