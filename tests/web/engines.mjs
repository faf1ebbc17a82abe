// SPDX-License-Identifier: MIT
// The three browser engines behind one small interface, each the system's
// own (never a downloaded browser): Chromium through playwright-core,
// Firefox ESR through puppeteer-core over WebDriver BiDi, and WebKitGTK's
// MiniBrowser through WebKitWebDriver and webdriverio (under xvfb-run, which
// run-tests starts when DISPLAY is unset).
//
// An engine opens tabs; a tab runs a function in the page, presses real keys
// (one key per action: WebKitWebDriver drops a key repeated within one action
// chain), moves the mouse, and takes a window size; in Chromium and Firefox
// it also zooms (WebKitWebDriver has no zoom and no device pixel ratio to
// set).
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { existsSync } from 'node:fs';
import { remote } from 'webdriverio';
import { launch as launch_chromium, launch_firefox, press as press_by_devtools } from './support.mjs';

const poll = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Until fn(arg) in the page is true, or the time is up.
async function wait_in(tab, fn, arg, timeout = 15000) {
  const until = Date.now() + timeout;
  for (;;) {
    if (await tab.evaluate(fn, arg)) return;
    if (Date.now() > until) throw new Error(`timed out waiting for ${fn.toString().slice(0, 120)}`);
    await poll(20);
  }
}

// The mouse of a playwright or a puppeteer page, which move it alike.
function mouse_of(page) {
  return {
    async drag(from, to) {
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(to.x, to.y, { steps: 5 });
      await page.mouse.up();
    },
    click: (x, y) => page.mouse.click(x, y),
  };
}

// --- Chromium ---------------------------------------------------------------
async function chromium() {
  const browser = await launch_chromium();
  return {
    name: 'chromium',
    async open(url, { width = 1280, height = 720 } = {}) {
      const context = await browser.newContext({ viewport: { width, height } });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.goto(url);
      const cdp = await context.newCDPSession(page);
      const tab = {
        errors,
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        press: (event) => press_by_devtools(cdp, event),
        ...mouse_of(page),
        resize: (w, h) => page.setViewportSize({ width: w, height: h }),
        // The browser's zoom on this window: its size in CSS pixels divided
        // by the factor, the device pixel ratio multiplied by it.
        zoom: (factor) => cdp.send('Emulation.setDeviceMetricsOverride', {
          width: Math.round(width / factor), height: Math.round(height / factor), deviceScaleFactor: factor, mobile: false,
        }),
        close: () => context.close(),
      };
      tab.wait = (fn, arg, timeout) => wait_in(tab, fn, arg, timeout);
      return tab;
    },
    close: () => browser.close(),
  };
}

// --- Firefox ------------------------------------------------------------------
// puppeteer-core names keys by `key` (" " for the space bar).
function puppeteer_key(event) {
  return event.key;
}
const PUPPETEER_MODIFIERS = [['ctrl', 'Control'], ['alt', 'Alt'], ['shift', 'Shift'], ['meta', 'Meta']];

async function firefox() {
  const browser = await launch_firefox();
  return {
    name: 'firefox',
    async open(url, { width = 1280, height = 720 } = {}) {
      const page = await browser.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.setViewport({ width, height });
      await page.goto(url);
      const tab = {
        errors,
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        async press(event) {
          const held = PUPPETEER_MODIFIERS.filter(([flag]) => event[flag]).map(([, name]) => name);
          // A character's own case comes with it; Shift is held only for named keys.
          const key = puppeteer_key(event);
          const hold = [...key].length === 1 ? held.filter((name) => name !== 'Shift') : held;
          for (const name of hold) await page.keyboard.down(name);
          await page.keyboard.press(key);
          for (const name of hold.reverse()) await page.keyboard.up(name);
        },
        ...mouse_of(page),
        resize: (w, h) => page.setViewport({ width: w, height: h }),
        zoom: (factor) => page.setViewport({
          width: Math.round(width / factor), height: Math.round(height / factor), deviceScaleFactor: factor,
        }),
        close: () => page.close(),
      };
      tab.wait = (fn, arg, timeout) => wait_in(tab, fn, arg, timeout);
      return tab;
    },
    close: () => browser.close(),
  };
}

// --- WebKitGTK ----------------------------------------------------------------
const WEBDRIVER_KEYS = {
  Enter: '\uE007', Backspace: '\uE003', Escape: '\uE00C', Tab: '\uE004', Delete: '\uE017',
  ArrowUp: '\uE013', ArrowLeft: '\uE012', ArrowRight: '\uE014', ArrowDown: '\uE015', Pause: '\uE00B',
  F1: '\uE031', F10: '\uE03A', ' ': ' ',
};
const WEBDRIVER_MODIFIERS = [['ctrl', '\uE009'], ['alt', '\uE00A'], ['shift', '\uE008'], ['meta', '\uE03D']];

function free_port() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function minibrowser() {
  if (process.env.MINIBROWSER) return process.env.MINIBROWSER;
  for (const version of ['4.1', '4.0', '6.0']) {
    const path = `/usr/lib/x86_64-linux-gnu/webkit2gtk-${version}/MiniBrowser`;
    if (existsSync(path)) return path;
  }
  for (const version of ['4.1', '4.0', '6.0']) {
    const path = `/usr/lib/aarch64-linux-gnu/webkit2gtk-${version}/MiniBrowser`;
    if (existsSync(path)) return path;
  }
  throw new Error('no MiniBrowser (Debian: apt-get install webkit2gtk-driver)');
}

async function webkit() {
  const port = await free_port();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { stdio: 'ignore' });
  let browser;
  for (let attempt = 0; ; ++attempt) {
    try {
      browser = await remote({
        hostname: '127.0.0.1', port, logLevel: 'error', connectionRetryCount: 0,
        capabilities: {
          'wdio:enforceWebDriverClassic': true,
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': { binary: minibrowser(), args: ['--automation'] },
        },
      });
      break;
    } catch (error) {
      if (attempt > 50) {
        driver.kill();
        throw error;
      }
      await poll(100);
    }
  }
  let width = 1280;
  let height = 720;
  // The window's outer size that gives this inner size.
  async function resize(w, h) {
    await browser.setWindowSize(w, h);
    const inner = await browser.execute(() => [window.innerWidth, window.innerHeight]);
    await browser.setWindowSize(w + (w - inner[0]), h + (h - inner[1]));
  }
  await resize(width, height);
  return {
    name: 'webkit',
    async open(url, size = {}) {
      if ((size.width ?? 1280) !== width || (size.height ?? 720) !== height) {
        width = size.width ?? 1280;
        height = size.height ?? 720;
        await resize(width, height);
      }
      await browser.url(url);
      const tab = {
        errors: [],
        evaluate: (fn, arg) => browser.execute(fn, arg),
        async press(event) {
          const held = WEBDRIVER_MODIFIERS.filter(([flag]) => event[flag]).map(([, key]) => key);
          const key = WEBDRIVER_KEYS[event.key] ?? event.key;
          const hold = [...event.key].length === 1 ? held.filter((k) => k !== '\uE008') : held;
          let action = browser.action('key');
          for (const k of hold) action = action.down(k);
          action = action.down(key).up(key);
          for (const k of [...hold].reverse()) action = action.up(k);
          await action.perform();
        },
        async drag(from, to) {
          await browser.action('pointer').move({ x: Math.round(from.x), y: Math.round(from.y) }).down()
            .move({ x: Math.round((from.x + to.x) / 2), y: Math.round(to.y) })
            .move({ x: Math.round(to.x), y: Math.round(to.y) }).up().perform();
        },
        async click(x, y) {
          await browser.action('pointer').move({ x: Math.round(x), y: Math.round(y) }).down().up().perform();
        },
        async resize(w, h) {
          width = w;
          height = h;
          await resize(w, h);
        },
        close: async () => {},
      };
      tab.wait = (fn, arg, timeout) => wait_in(tab, fn, arg, timeout);
      return tab;
    },
    async close() {
      await browser.deleteSession();
      driver.kill();
    },
  };
}

export const ENGINES = { chromium, firefox, webkit };
