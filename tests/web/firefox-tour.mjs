// The engine tour (engine-tour.json) in headless Firefox, driven by puppeteer-core over WebDriver
// BiDi: after each step the canvas must hold exactly the headless shot of the same step.
//
//   node firefox-tour.mjs --url URL --shots DIR --firefox PATH [--out DIR]
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { parseArgs } from 'node:util';
import puppeteer from 'puppeteer-core';
import { canvasOf, compareWithShot, kWidth, readPng, writeScreen } from './harness.mjs';

const { values: options } = parseArgs({
  options: {
    url: { type: 'string' },
    shots: { type: 'string' },
    firefox: { type: 'string' },
    out: { type: 'string', default: process.cwd() },
  },
});
assert.ok(options.url && options.shots && options.firefox,
          'usage: firefox-tour.mjs --url URL --shots DIR --firefox PATH');
const tour = JSON.parse(fs.readFileSync(new URL('./engine-tour.json', import.meta.url), 'utf8'));
const kSettleMs = 5000;

let browser;
let page;

before(async () => {
  browser = await puppeteer.launch({ browser: 'firefox', executablePath: options.firefox,
                                     headless: true });
  page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1000 });
  await page.goto(options.url + tour.query);
  await page.waitForFunction(() => globalThis.desk16?.frames > 0, { timeout: 20000 });
});

after(async () => browser?.close());

async function expectShot(name) {
  const shot = readPng(path.join(options.shots, `${name}.png`));
  const deadline = Date.now() + kSettleMs;
  for (;;) {
    const screen = await canvasOf(page);
    const { differing, first } = compareWithShot(screen, shot);
    if (differing === 0) return;
    if (Date.now() > deadline) {
      const actual = path.join(options.out, `firefox-${name}.ACTUAL.png`);
      writeScreen(actual, screen);
      assert.fail(`Firefox: the canvas differs from ${name}.png at ${differing} pixels, the first ` +
                  `at ${first}; the canvas is in ${actual}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Where on the page screen pixel (x, y) is: the middle of its block.
async function pagePoint(x, y) {
  const box = await (await page.$('#screen')).boundingBox();
  const scale = box.width / kWidth;
  return { x: box.x + (x + 0.5) * scale, y: box.y + (y + 0.5) * scale };
}

const kKeys = { Backspace: 'Backspace', Enter: 'Enter' };
async function act([what, ...args]) {
  if (what === 'move' || what === 'click') {
    const at = await pagePoint(args[0], args[1]);
    if (what === 'move') await page.mouse.move(at.x, at.y);
    else await page.mouse.click(at.x, at.y);
  } else if (what === 'down') {
    await page.mouse.down();
  } else if (what === 'up') {
    await page.mouse.up();
  } else if (what === 'type') {
    await page.keyboard.type(args[0], { delay: 20 });
  } else if (what === 'key') {
    await page.keyboard.press(kKeys[args[0]]);
  } else {
    throw new Error(`engine-tour.json: unknown action ${what}`);
  }
}

let failed = false;
for (const step of tour.steps) {
  test(`Firefox: ${step.name}`, async (t) => {
    if (failed) return t.skip('an earlier step failed');
    try {
      for (const action of step.do) await act(action);
      if (step.shot) await expectShot(step.shot);
      if (step.ended !== undefined) {
        await page.waitForFunction(() => desk16.state === 'ended', { timeout: kSettleMs });
        assert.equal(await page.evaluate(() => desk16.endStatus), step.ended);
      }
    } catch (error) {
      failed = true;
      throw error;
    }
  });
}

test('Firefox: the browser is Firefox', async () => {
  assert.match(await browser.version(), /^firefox\//i);
});
