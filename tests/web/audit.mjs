// SPDX-License-Identifier: MIT
// Audits by tools written elsewhere, against the page served on 127.0.0.1:
// axe-core (the WCAG 2.1 A and AA rules and its best practices: no
// violation, nothing left incomplete), run in each engine by the engine
// tests, and Lighthouse (desktop and mobile, in the system's Chromium, with
// no network beyond 127.0.0.1): every category's score, which must be 1.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import * as chrome_launcher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import desktop_config from 'lighthouse/core/config/desktop-config.js';
import { chromium_path } from './support.mjs';

const require = createRequire(import.meta.url);
export const AXE_SOURCE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
export const AXE_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'];

// axe-core in the page; only the rules' names and the nodes they name.
export function axe_in(tab) {
  return tab.evaluate(async ([source, tags]) => {
    (0, eval)(source);  // eslint-disable-line no-eval
    const results = await window.axe.run(document, { runOnly: { type: 'tag', values: tags } });
    const brief = (list) => list.map((rule) => `${rule.id}: ${rule.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    return { violations: brief(results.violations), incomplete: brief(results.incomplete) };
  }, [AXE_SOURCE, AXE_TAGS]);
}

// Lighthouse's scores for the page, per category, in one form factor.
export async function lighthouse_scores(url, form_factor) {
  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-default-apps', '--disable-extensions'];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const chrome = await chrome_launcher.launch({ chromePath: chromium_path(), chromeFlags: flags, logLevel: 'silent' });
  try {
    const config = form_factor === 'desktop' ? desktop_config : undefined;
    const result = await lighthouse(url, { port: chrome.port, logLevel: 'error', output: 'json' }, config);
    const lhr = result.lhr;
    const scores = Object.fromEntries(Object.values(lhr.categories).map((c) => [c.id, c.score]));
    // The audits that kept a category under 1, for the message.
    const short = Object.values(lhr.audits)
      .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' &&
        a.scoreDisplayMode !== 'manual' && a.scoreDisplayMode !== 'notApplicable')
      .map((a) => `${a.id} ${a.score}`);
    return { scores, short, version: lhr.lighthouseVersion };
  } finally {
    await chrome.kill();
  }
}
