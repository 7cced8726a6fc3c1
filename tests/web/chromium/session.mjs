// What every file of the Chromium test shares: the command line, one headless Chromium for the
// whole run (launched before the first test, closed after the last), and the waits that compare
// the page with the headless shots. Imported first by each file, so that a file also runs alone:
//
//   node chromium/phone.mjs --url URL --shots DIR [--chromium PATH] [--out DIR]
//                           [--desk16 PATH --data DIR]
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { parseArgs } from 'node:util';
import { compareWithShot, findChromium, launch, openPage, readPng, writeScreen } from '../harness.mjs';

export const { values: options } = parseArgs({
  options: {
    url: { type: 'string' },
    shots: { type: 'string' },
    chromium: { type: 'string' },
    'single-file': { type: 'string' },
    'page-dir': { type: 'string' },
    // desk16 and its data directory, to replay what the page recorded.
    desk16: { type: 'string' },
    data: { type: 'string' },
    out: { type: 'string', default: process.cwd() },
  },
});
assert.ok(options.url && options.shots, 'usage: browser-test.mjs --url URL --shots DIR');

// How long a step may take to reach the canvas before the test fails: long, so that a busy
// machine makes the test slower, never wrong. Every wait polls for what shows the step happened.
export const kSettleMs = 30000;

// The one browser, set once the run has begun.
export let browser;

before(async () => {
  browser = await launch(options.chromium || findChromium());
});

after(async () => browser?.close());

// Waits until the page shows the shot (`read`: its screenshot at a whole scale, or the canvas's
// own pixels); on a mismatch writes NAME.ACTUAL.png to --out and names the first differing pixel.
export async function waitForShot(on, name, read) {
  const shot = readPng(path.join(options.shots, `${name}.png`));
  const deadline = Date.now() + kSettleMs;
  for (;;) {
    const screen = await read(on);
    const { differing, first } = compareWithShot(screen, shot);
    if (differing === 0) return;
    if (Date.now() > deadline) {
      const actual = path.join(options.out, `${name}.ACTUAL.png`);
      writeScreen(actual, screen);
      assert.fail(`the canvas differs from ${name}.png at ${differing} pixels, the first at ` +
                  `${first}; the canvas is in ${actual}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Steps that each build on the one before: once one fails, the rest are skipped. Each call
// gives a chain of its own; a step's body is given its test's context.
export function chainOfSteps() {
  let failed = false;
  return (name, body) => test(name, async (t) => {
    if (failed) return t.skip('an earlier step failed');
    try {
      await body(t);
    } catch (error) {
      failed = true;
      throw error;
    }
  });
}

// The page, its site serving `scripts` too (a name under shows/ and its text, as though the
// script were a file beside the page; null: a request that is never answered). The service
// worker is kept out, so that the page gets what the test serves. `fetched` lists the names
// asked for.
export async function openWithScripts(query, scripts, pageOptions = {}) {
  const fetched = [];
  const opened = await openPage(browser, options.url + query, {
    ...pageOptions,
    device: { serviceWorkers: 'block', ...pageOptions.device },
    prepare: async (page) => {
      await pageOptions.prepare?.(page);
      await page.route(new URL('shows/**', options.url).href, (route) => {
        const name = new URL(route.request().url()).pathname.replace(/.*\//, '');
        fetched.push(name);
        if (scripts[name] === null) return;  // never answered
        if (scripts[name] === undefined) return route.fulfill({ status: 404 });
        return route.fulfill({ contentType: 'text/plain', body: scripts[name] });
      });
    },
  });
  return { ...opened, fetched };
}

// The file that the page's button `id` downloads, clicked from the page's script so that the
// mouse stays where it is over the desktop (the button may be hidden where there is no room).
export async function download(page, id) {
  await page.waitForSelector(`#${id}`, { state: 'attached' });
  const [file] = await Promise.all([
    page.waitForEvent('download', { timeout: kSettleMs }),
    page.evaluate((button) => document.getElementById(button).click(), id),
  ]);
  return file.path();
}
