// The page audited as a visitor's browser would see it: Lighthouse's accessibility, best
// practices and SEO scores, which must be 100, and its mobile performance score, printed for
// BENCHMARKS.md (a timing, never asserted here); and axe-core over the page in each of its
// states, which must find no violation.
//
//   node audit.mjs --url URL [--chromium PATH]
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { after, before, describe, test } from 'node:test';
import { parseArgs } from 'node:util';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import { findChromium, launch, openPage, pagePoint } from './harness.mjs';

const { values: options } = parseArgs({
  options: { url: { type: 'string' }, chromium: { type: 'string' } },
});
assert.ok(options.url, 'usage: audit.mjs --url URL [--chromium PATH]');
const chromium = options.chromium || findChromium();
const kSettleMs = 30000;

test('Lighthouse gives the page 100 for accessibility, best practices and SEO', async () => {
  const chrome = await chromeLauncher.launch({
    chromePath: chromium, chromeFlags: ['--headless=new', '--no-sandbox', '--disable-gpu'],
  });
  try {
    const { lhr } = await lighthouse(options.url, {
      port: chrome.port, output: 'json', logLevel: 'error',
      onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'],
    });
    const scores = Object.values(lhr.categories).map((c) => `${c.title} ${Math.round(c.score * 100)}`);
    console.log(`# Lighthouse ${lhr.lighthouseVersion}, ${lhr.configSettings.formFactor}, ` +
                `Chromium ${lhr.environment.hostUserAgent.match(/Chrome\/([\d.]+)/)?.[1]}: ${scores.join(', ')}`);
    for (const id of ['accessibility', 'best-practices', 'seo']) {
      const category = lhr.categories[id];
      const failing = category.auditRefs.filter((ref) => ref.weight > 0 && lhr.audits[ref.id].score !== 1)
        .map((ref) => `${ref.id}: ${lhr.audits[ref.id].title}`);
      assert.equal(category.score, 1, `${category.title} ${category.score * 100}: ${failing.join('; ')}`);
    }
  } finally {
    await chrome.kill();
  }
});

// axe-core's own rules, run in the page as it stands in each state a visitor meets.
describe('axe-core finds no violation', { concurrency: true }, () => {
  const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
  let browser;
  before(async () => { browser = await launch(chromium); });
  after(async () => browser?.close());

  const kStates = [
    { state: 'the desktop', query: '' },
    { state: 'a taskbar button with the keyboard\'s focus', query: '',
      then: (page) => page.focus('#taskbar button') },
    { state: 'a note that a script was not shown', query: '?play=data:,wait%2010',
      then: (page) => page.waitForSelector('#note:not([hidden])') },
    { state: 'the end message', query: '',
      then: async (page) => {
        const shutdown = await pagePoint(page, 300, 467);
        await page.mouse.click(shutdown.x, shutdown.y);
        await page.waitForFunction(() => desk16.state === 'ended', null, { timeout: kSettleMs });
      } },
  ];
  for (const { state, query, then = async () => {} } of kStates) {
    test(state, async () => {
      const { context, page } = await openPage(browser, options.url + query);
      await page.waitForFunction(() => document.querySelector('#taskbar button'), null, { timeout: kSettleMs });
      await then(page);
      await page.addScriptTag({ path: axeSource });
      const violations = await page.evaluate(async () => (await axe.run(document)).violations
        .map((v) => `${v.id} (${v.impact}): ${v.help}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
      assert.deepEqual(violations, []);
      await context.close();
    });
  }
});
