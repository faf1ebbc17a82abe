// SPDX-License-Identifier: MIT
// Figures of the browser edition, in one run, each beside a peer measured
// the same way in the same run:
//   - the size of velorim.html, plain and gzip;
//   - navigation to the drawn banner and to its paint (the first contentful
//     paint: the banner is the page's first text), beside a static page of
//     the same size (the page itself, its scripts inert), in headless Chromium;
//   - a key event to its repaint (the echo of a digit at the year prompt),
//     beside a minimal page whose key handler writes the character itself,
//     in headless Chromium and in headless Firefox ESR, the pages taking
//     turns; and whether the repaint came by the next animation frame;
//   - a paste of 64 KiB and one of 1 MiB, side by side: their times, their
//     ratio and the longest task of each (Chromium).
// The product page is measured; the pastes use the test build
// (tests/web/probe.js), which says when the program has taken every key.
// Both pages are served from 127.0.0.1. A benchmark, not a test: it prints.
//
//   node bench/web/run.mjs build/web/velorim.html [rounds]
import { readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { basename, join, resolve } from 'node:path';
import { tmpdir } from 'node:os';
import {
  character_event, launch, launch_firefox, press, probe_page, serve, settle,
} from '../../tests/web/support.mjs';

const html = resolve(process.argv[2] || 'build/web/velorim.html');
const rounds = Number(process.argv[3] || 15);

// Installed before any script of the page: notes when the banner's row is
// in the DOM and the first animation frame after it, both in ms from the
// navigation's start; and for every key, the time of the event, of the
// change of the screen it caused and of the next frame.
const PROBE = `(() => {
  const probe = window.__probe = { banner: null, frame: null, keys: [] };
  const seen = () => {
    const screen = document.getElementById('screen');
    return screen !== null && screen.textContent.includes('VOTRE JOUR DE NAISSANCE');
  };
  const watch = new MutationObserver(() => {
    if (probe.banner === null && seen()) {
      probe.banner = performance.now();
      requestAnimationFrame(() => { probe.frame = performance.now(); });
    }
    const key = probe.keys[probe.keys.length - 1];
    if (key && key.changed === null) key.changed = performance.now();
  });
  watch.observe(document, { childList: true, subtree: true, characterData: true });
  addEventListener('keydown', (event) => {
    const key = { at: performance.now(), changed: null, frame: null };
    probe.keys.push(key);
    requestAnimationFrame(() => { key.frame = performance.now(); });
  }, true);
})();`;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The product page has drawn the year's prompt, after the banner's key.
const PROMPTED = () => document.getElementById('screen').children[0].textContent.startsWith('année?');
// The banner's frame has come, and its first contentful paint (which an
// engine without paint timing never gives: half a second later, none).
const BANNER_SHOWN = () => window.__probe.frame !== null &&
  (performance.getEntriesByName('first-contentful-paint').length > 0 ||
   performance.now() - window.__probe.frame > 500);
const KEYS_DONE = (n) => {
  const keys = window.__probe.keys;
  return keys.length >= n && keys[n - 1].frame !== null && keys[n - 1].changed !== null;
};
const DIGITS = '1999199919';

// One round in one tab: the banner's times, then each digit's key to its repaint.
async function measure(tab, { velorim }) {
  await tab.wait(BANNER_SHOWN);
  const start = await tab.evaluate(() => ({ banner: window.__probe.banner, frame: window.__probe.frame,
    paint: performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN }));
  if (velorim) {
    // The banner's key, again until the program has started and taken one.
    for (;;) {
      await tab.press('x');
      try {
        await tab.wait(PROMPTED, undefined, 300);
        break;
      } catch {
        // not started yet: the key was kept, or is to be pressed again
      }
    }
  }
  const skip = await tab.evaluate(() => window.__probe.keys.length);
  for (let i = 0; i < DIGITS.length; ++i) {
    await tab.press(DIGITS[i]);
    await tab.wait(KEYS_DONE, skip + i + 1);
  }
  const keys = (await tab.evaluate(() => window.__probe.keys)).slice(skip);
  return {
    banner: start.banner,
    drawn: start.frame,
    painted: start.paint,
    key: keys.map((k) => k.changed - k.at),
    in_next_frame: keys.every((k) => k.changed <= k.frame),
  };
}

async function poll_until(evaluate, fn, arg, timeout = 10000) {
  const until = Date.now() + timeout;
  while (!(await evaluate(fn, arg))) {
    if (Date.now() > until) throw new Error('timed out');
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}

// A tab of headless Chromium (playwright) or Firefox (puppeteer), the probe
// installed before the page's scripts, keys pressed as real key events.
async function chromium_tab(browser, url) {
  const context = await browser.newContext();
  await context.addInitScript(PROBE);
  const page = await context.newPage();
  await page.goto(url);
  const cdp = await context.newCDPSession(page);
  return {
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    wait: (fn, arg, timeout = 10000) => page.waitForFunction(fn, arg, { timeout, polling: 5 }),
    press: (c) => press(cdp, character_event(c)),
    close: () => context.close(),
  };
}
async function firefox_tab(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(PROBE);
  await page.goto(url);
  const evaluate = (fn, arg) => page.evaluate(fn, arg);
  return {
    evaluate,
    wait: (fn, arg, timeout) => poll_until(evaluate, fn, arg, timeout),
    press: (c) => page.keyboard.press(c),
    close: () => page.close(),
  };
}

// The peers: a static page of the same size, velorim.html itself with its
// scripts made inert (the same bytes, the same first screen), and a small
// script of its own that echoes a key.
function static_peer(page) {
  const inert = page.replace(/<script>/g, '<script type="text/plain">');
  const echo = `<div id="echo"></div><script>addEventListener('keydown',(e)=>{e.preventDefault();
document.getElementById('echo').textContent+=e.key;});</script>`;
  return inert.replace('</body>', `${echo}\n</body>`);
}

// A paste of `size` characters as one beforeinput: the time until the
// program has taken every key and waits, and the longest task meanwhile
// (Chromium's long-task entries, over 50 ms; 0 when there was none).
async function paste(browser, url, size) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await settle(page);
  const result = await page.evaluate((n) => new Promise((resolve) => {
    let longest = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) longest = Math.max(longest, entry.duration);
    }).observe({ type: 'longtask' });
    const screen = document.getElementById('screen');
    const start = performance.now();
    document.getElementById('keyboard').dispatchEvent(new InputEvent('beforeinput', {
      inputType: 'insertText', data: `x${'0'.repeat(n)}\r`, cancelable: true, bubbles: true }));
    const done = () => {
      if (screen.dataset.waiting === 'true' && Number(screen.dataset.keysRead) >= n + 2) {
        const time = performance.now() - start;
        setTimeout(() => resolve({ time, longest }), 100);  // the last entries come late
      } else setTimeout(done, 5);
    };
    done();
  }), size);
  await context.close();
  return result;
}

const bytes = readFileSync(html);
const probed = probe_page(html);
const browser = await launch();
// Firefox rounds performance.now() to the millisecond unless told not to.
const firefox = await launch_firefox({ 'privacy.reduceTimerPrecision': false });
const { server, url } = await serve(resolve(html, '..'));
const peer_folder = mkdtempSync(join(tmpdir(), 'velorim-peer-'));
const peer = await serve(peer_folder);
writeFileSync(join(peer_folder, 'peer.html'), static_peer(bytes.toString('utf8')));

const engines = { chromium: (u) => chromium_tab(browser, u), firefox: (u) => firefox_tab(firefox, u) };
const results = { chromium: { velorim: [], peer: [] }, firefox: { velorim: [], peer: [] } };
for (let round = 0; round < rounds; ++round) {
  for (const [name, open] of Object.entries(engines)) {
    for (const [which, address] of [['velorim', `${url}velorim.html`], ['peer', `${peer.url}peer.html`]]) {
      const tab = await open(address);
      results[name][which].push(await measure(tab, { velorim: which === 'velorim' }));
      await tab.close();
    }
  }
}
const pastes = [];
for (const size of [64 << 10, 1 << 20]) pastes.push({ size, ...(await paste(browser, `${url}${basename(probed)}`, size)) });
await browser.close();
await firefox.close();
server.close();
peer.server.close();

const figure = (list, field) => median(list.map((r) => r[field]));
const key_figure = (list) => median(list.flatMap((r) => r.key));
const v = results.chromium.velorim;
const p = results.chromium.peer;
console.log(`velorim.html: ${bytes.length} bytes, ${gzipSync(bytes, { level: 9 }).length} bytes gzip`);
console.log(`medians of ${rounds} rounds, ms from the navigation's start   velorim   static peer   ratio`);
const line = (name, a, b, digits = 1) => console.log(`${name.padEnd(52)}${a.toFixed(digits).padStart(8)}${b.toFixed(digits).padStart(14)}${(a / b).toFixed(2).padStart(8)}`);
line('banner in the DOM (Chromium)', figure(v, 'banner'), figure(p, 'banner'));
line('banner drawn (the animation frame after it)', figure(v, 'drawn'), figure(p, 'drawn'));
line('banner painted (the first contentful paint)', figure(v, 'painted'), figure(p, 'painted'));
for (const name of Object.keys(engines)) {
  const r = results[name];
  line(`key event to the changed screen, ${name}`, key_figure(r.velorim), key_figure(r.peer), 2);
  console.log(`  every key repainted by the next animation frame: velorim ${r.velorim.every((x) => x.in_next_frame)}, peer ${r.peer.every((x) => x.in_next_frame)}`);
}
const [small, large] = pastes;
for (const p of pastes) {
  console.log(`paste of ${p.size / 1024} KiB: ${p.time.toFixed(0)} ms, longest task ${p.longest.toFixed(0)} ms`);
}
console.log(`paste time, 1 MiB / 64 KiB: ${(large.time / small.time).toFixed(1)} (16 when linear)`);
