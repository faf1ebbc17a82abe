// SPDX-License-Identifier: MIT
// Figures of the browser edition, in one run of headless Chromium, each
// beside a peer measured the same way in the same run:
//   - the size of velorim.html, plain and gzip;
//   - navigation to the drawn banner, beside a minimal static page that holds
//     the same 25 rows as text;
//   - a key event to its repaint (the echo of a digit at the year prompt),
//     beside a minimal page whose key handler writes the character itself;
//     and whether the repaint came by the next animation frame.
// Both pages are served from 127.0.0.1. A benchmark, not a test: it prints.
//
//   node bench/web/run.mjs build/web/velorim.html [rounds]
import { readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join, resolve } from 'node:path';
import { tmpdir } from 'node:os';
import { character_event, launch, press, serve, settle } from '../../tests/web/support.mjs';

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

async function measure(browser, url, { velorim }) {
  const context = await browser.newContext();
  await context.addInitScript(PROBE);
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.__probe.frame !== null);
  const start = await page.evaluate(() => ({ banner: window.__probe.banner, frame: window.__probe.frame }));
  if (velorim) await settle(page);
  const cdp = await context.newCDPSession(page);
  if (velorim) {
    await press(cdp, character_event('x'));  // ends the banner's wait
    await settle(page, { keys_read: 1 });
  }
  const digits = '1999199919';
  for (let i = 0; i < digits.length; ++i) {
    await press(cdp, character_event(digits[i]));
    await page.waitForFunction((n) => {
      const keys = window.__probe.keys;
      return keys.length >= n && keys[n - 1].frame !== null && keys[n - 1].changed !== null;
    }, i + 1 + (velorim ? 1 : 0));
  }
  const keys = (await page.evaluate(() => window.__probe.keys)).slice(velorim ? 1 : 0);
  await context.close();
  return {
    banner: start.banner,
    drawn: start.frame,
    key: keys.map((k) => k.changed - k.at),
    in_next_frame: keys.every((k) => k.changed <= k.frame),
  };
}

// The peers: the same banner rows as static text, and a page that echoes a
// key by itself.
async function static_peer(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await settle(page);
  const rows = await page.$$eval('#screen > div', (divs) => divs.map((d) => d.textContent));
  await context.close();
  const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;');
  return `<!doctype html><html lang="fr"><head><meta charset="utf-8"><title>peer</title>
<style>body{margin:0;background:#000;color:#aaa;font:16px "DejaVu Sans Mono",monospace}div{white-space:pre}</style>
</head><body><div id="screen">${rows.map((r) => `<div>${escape(r)}</div>`).join('')}</div>
<div id="echo"></div><script>addEventListener('keydown',(e)=>{e.preventDefault();
document.getElementById('echo').textContent+=e.key;});</script></body></html>`;
}

const bytes = readFileSync(html);
const browser = await launch();
const { server, url } = await serve(resolve(html, '..'));
const peer_folder = mkdtempSync(join(tmpdir(), 'velorim-peer-'));
const peer = await serve(peer_folder);
writeFileSync(join(peer_folder, 'peer.html'), await static_peer(browser, `${url}velorim.html`));

const results = { velorim: [], peer: [] };
for (let round = 0; round < rounds; ++round) {
  results.velorim.push(await measure(browser, `${url}velorim.html`, { velorim: true }));
  results.peer.push(await measure(browser, `${peer.url}peer.html`, { velorim: false }));
}
await browser.close();
server.close();
peer.server.close();

const figure = (list, field) => median(list.map((r) => r[field]));
const key_figure = (list) => median(list.flatMap((r) => r.key));
const v = results.velorim;
const p = results.peer;
console.log(`velorim.html: ${bytes.length} bytes, ${gzipSync(bytes, { level: 9 }).length} bytes gzip`);
console.log(`medians of ${rounds} rounds, ms from the navigation's start   velorim   static peer   ratio`);
const line = (name, a, b) => console.log(`${name.padEnd(52)}${a.toFixed(1).padStart(8)}${b.toFixed(1).padStart(14)}${(a / b).toFixed(2).padStart(8)}`);
line('banner in the DOM', figure(v, 'banner'), figure(p, 'banner'));
line('banner drawn (the animation frame after it)', figure(v, 'drawn'), figure(p, 'drawn'));
line('key event to the changed screen', key_figure(v), key_figure(p));
console.log(`every key repainted by the next animation frame: velorim ${v.every((r) => r.in_next_frame)}, peer ${p.every((r) => r.in_next_frame)}`);
