// SPDX-License-Identifier: MIT
// What the browser tests share: the system's Chromium through playwright-core,
// a small static server on 127.0.0.1, the dialogue cases and the key table as
// the project writes them, and real key events sent through the DevTools
// protocol (the same path as a user's keyboard, with any code and key).
import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { gzipSync } from 'node:zlib';
import { basename, dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';

export const ROWS = 25;
export const COLUMNS = 80;

// The system's Chromium: never a downloaded browser.
export function chromium_path() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium on PATH (Debian: apt-get install chromium)');
}

export function launch(options = {}) {
  return chromium.launch({
    ...options,
    executablePath: chromium_path(),
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--no-first-run', '--disable-sync'],
  });
}

// The system's Firefox ESR, through puppeteer-core over WebDriver BiDi.
export function launch_firefox(prefs = {}) {
  return puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', headless: true,
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    extraPrefsFirefox: { 'network.captive-portal-service.enabled': false, 'app.update.enabled': false, ...prefs },
  });
}

// Serves the one folder of the page, nothing else, gzip-compressed where
// asked; 127.0.0.1 only. Under
// csp/ the page comes with a policy that forbids WebAssembly, under nowasm/
// with a first script that takes WebAssembly away. Every path asked for is
// kept in `requests`.
const NO_WASM_POLICY = "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:";
export async function serve(folder) {
  const requests = [];
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    requests.push(path);
    const name = basename(path);
    const variant = path.slice(1, path.length - name.length - 1);
    const file = join(folder, name);
    try {
      if (!statSync(file).isFile() || !['', 'csp', 'nowasm'].includes(variant)) throw new Error('not a file');
      const headers = { 'Content-Type': name.endsWith('.html') ? 'text/html; charset=utf-8' : 'application/octet-stream' };
      if (variant === 'csp') headers['Content-Security-Policy'] = NO_WASM_POLICY;
      let body = readFileSync(file);
      if (variant === 'nowasm') body = body.toString('utf8').replace('<head>', '<head><script>delete window.WebAssembly;</script>');
      // Compressed where the browser takes it, as a web server would.
      if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        headers['Content-Encoding'] = 'gzip';
        body = gzipSync(body);
      }
      response.writeHead(200, headers);
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, requests, url: `http://127.0.0.1:${server.address().port}/` };
}

// The test build: the page with tests/web/probe.js after its own script,
// written beside it as velorim-probe.html; its path.
export function probe_page(html) {
  const page = readFileSync(html, 'utf8');
  const own = page.indexOf('var Module = (function');
  const end = page.indexOf('</script>', own);
  if (own < 0 || end < 0) throw new Error(`${html}: no page script`);
  const probe = readFileSync(join(here, 'probe.js'), 'utf8');
  const path = join(dirname(html), 'velorim-probe.html');
  writeFileSync(path, `${page.slice(0, end)}</script>\n<script>\n${probe}${page.slice(end)}`);
  return path;
}

export function page_locations(html) {
  return { disk: pathToFileURL(html).href, server: basename(html) };
}

// The dialogue cases: tests/support/dialogue_case.hpp describes the format.
export function read_cases(folder) {
  return readdirSync(folder).filter((f) => f.endsWith('.case')).sort().map((file) => {
    const c = { name: file.replace(/\.case$/, ''), keys: [], screen: [] };
    let in_screen = false;
    for (const line of readFileSync(join(folder, file), 'utf8').split('\n')) {
      if (in_screen) {
        if (line === 'end') in_screen = false;
        else c.screen.push(line.slice(1));
        continue;
      }
      if (line === '' || line.startsWith('#')) continue;
      const [word, ...rest] = line.split(' ');
      if (word === 'keys') c.keys.push(...parse_keys(line.slice(5)));
      else if (word === 'status') c.status = Number(rest[0]);
      else if (word === 'cursor') {
        c.cursor = { row: rest[0], column: rest[1] };
        if (rest[2]) c.cursor.visible = rest[2] === 'shown' ? 'true' : 'false';
      } else if (word === 'left') c.left = Number(rest[0]);
      else if (word === 'waits') c.waits = true;
      else if (word === 'screen') in_screen = true;
      else throw new Error(`${file}: unknown line ${line}`);
    }
    return c;
  });
}

// A key of a case as the key event a US keyboard sends for it.
const NAMED = {
  F1: { code: 'F1', key: 'F1' }, F10: { code: 'F10', key: 'F10' },
  UP: { code: 'ArrowUp', key: 'ArrowUp' }, LEFT: { code: 'ArrowLeft', key: 'ArrowLeft' },
  DELETE: { code: 'Delete', key: 'Delete' }, BREAK: { code: 'Pause', key: 'Cancel', ctrl: true },
};
const PUNCTUATION = { '-': 'Minus', '.': 'Period', ' ': 'Space', ',': 'Comma', '=': 'Equal', '/': 'Slash' };

export function character_event(character) {
  if (/^[a-z]$/.test(character)) return { code: `Key${character.toUpperCase()}`, key: character };
  if (/^[A-Z]$/.test(character)) return { code: `Key${character}`, key: character, shift: true };
  if (/^[0-9]$/.test(character)) return { code: `Digit${character}`, key: character };
  if (PUNCTUATION[character]) return { code: PUNCTUATION[character], key: character };
  throw new Error(`no US key types ${JSON.stringify(character)}`);
}

function parse_keys(script) {
  const events = [];
  for (let i = 0; i < script.length; ++i) {
    const c = script[i];
    if (c === '\\') {
      const e = script[++i];
      if (e === 'r') events.push({ code: 'Enter', key: 'Enter' });
      else if (e === 'e') events.push({ code: 'Escape', key: 'Escape' });
      else if (e === 'b') events.push({ code: 'Backspace', key: 'Backspace' });
      else if (e === '\\') events.push({ code: 'Backslash', key: '\\' });
      else if (e === '<') events.push({ code: 'Comma', key: '<', shift: true });
      else throw new Error(`escape \\${e} has no key event here`);
    } else if (c === '<') {
      const close = script.indexOf('>', i);
      const named = NAMED[script.slice(i + 1, close)];
      if (!named) throw new Error(`unknown key at ${script.slice(i)}`);
      events.push(named);
      i = close;
    } else {
      events.push(character_event(c));
    }
  }
  return events;
}

// tests/keyboard_events.table, as key events and the expected "XX YY" (null
// for none), or whose the key is when not the program's (fate).
export function read_key_table(file) {
  const rows = [];
  readFileSync(file, 'utf8').split('\n').forEach((line, index) => {
    if (line === '' || line.startsWith('#')) return;
    const [code, key, modifiers, result] = line.trim().split(/\s+/);
    const fate = ['browser', 'paste', 'text'].includes(result) ? result : 'program';
    rows.push({
      line: index + 1,
      event: {
        code: code === '-' ? '' : code,
        key: key.startsWith('U+') && key.length > 2 ? String.fromCodePoint(parseInt(key.slice(2), 16)) : key,
        shift: modifiers.includes('shift'),
        ctrl: modifiers.includes('ctrl'),
        alt: modifiers.includes('alt') && !modifiers.includes('altgr'),
        alt_graph: modifiers.includes('altgr'),
        meta: modifiers.includes('meta'),
        composing: modifiers.includes('composing'),
      },
      fate,
      expected: fate !== 'program' || result === 'none' ? null : result.replace(':', ' '),
    });
  });
  return rows;
}

// One key pressed and released, as trusted input events.
export async function press(cdp, event) {
  const modifiers = (event.alt ? 1 : 0) | (event.ctrl ? 2 : 0) | (event.meta ? 4 : 0) | (event.shift ? 8 : 0);
  const printable = [...event.key].length === 1 && !event.ctrl && !event.alt && !event.meta;
  const text = printable ? event.key : event.key === 'Enter' && !event.ctrl && !event.alt ? '\r' : '';
  // The Windows key code the browser's own shortcuts look at (Ctrl+V).
  const letter = /^(Key|Digit)(.)$/.exec(event.code);
  const windowsVirtualKeyCode = letter ? letter[2].charCodeAt(0) : { Enter: 13, Backspace: 8, Tab: 9, Escape: 27 }[event.code] ?? 0;
  await cdp.send('Input.dispatchKeyEvent', {
    type: text ? 'keyDown' : 'rawKeyDown', modifiers, code: event.code, key: event.key, text,
    unmodifiedText: text, windowsVirtualKeyCode,
  });
  await cdp.send('Input.dispatchKeyEvent', {
    type: 'keyUp', modifiers, code: event.code, key: event.key, windowsVirtualKeyCode,
  });
}

// The screen as the page exposes it.
export function read_screen(page) {
  return page.$eval('#screen', (screen) => ({
    rows: [...screen.children].map((row) => row.textContent),
    elements: screen.querySelectorAll('*').length,
    // Where the drawn cursor is, in cells from 1, and whether it is shown.
    drawnCursor: (() => {
      const cursor = document.getElementById('cursor');
      const box = cursor.getBoundingClientRect();
      const first = screen.children[0].getBoundingClientRect();
      const cell = first.width / 80;
      return {
        shown: getComputedStyle(cursor).display !== 'none',
        row: Math.floor((box.top - first.top) / first.height) + 1,
        column: Math.round((box.left - first.left) / cell) + 1,
      };
    })(),
    ...screen.dataset,
  }));
}

// Until the program has drawn and waits for a key, or has ended.
export function settle(page, { keys_read = 0, ended = false } = {}) {
  return page.waitForFunction(([count, end]) => {
    const d = document.getElementById('screen').dataset;
    if (end) return d.ended === 'true';
    return d.waiting === 'true' && Number(d.keysRead || 0) >= count;
  }, [keys_read, ended], { timeout: 10000 });
}

export const here = dirname(new URL(import.meta.url).pathname);
