import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import fs from 'node:fs';
import path from 'node:path';
import { canvasOf, pagePoint, readPng } from '../harness.mjs';
import { browser, download, options, waitForShot } from './session.mjs';

// URL parameters: each good one does what it says, each bad one is ignored with one console line.
const kParameters = [
  { query: '?scale=1', box: [640, 480] },
  { query: '?scale=3', box: [1920, 1440] },  // larger than its window: it scrolls
  { query: '?scale=0', box: [1280, 960], warns: /^desk16: ignoring scale=0: / },
  { query: '?scale=two', box: [1280, 960], warns: /^desk16: ignoring scale=two: / },
  { query: '?scale=1.5', box: [1280, 960], warns: /^desk16: ignoring scale=1\.5: / },
  { query: '?scale=2&scale=5', box: [1280, 960],
    warns: /^desk16: ignoring scale=5: scale is given more than once, and the first counts$/ },
  // The clock starts a second before the shot's minute, and runs into it.
  { query: '?clock=2026-12-22T13:06:59', shot: 'desktop' },
  { query: '?clock=2026-12-22+13:07', shot: 'desktop' },
  // The form of a script's clock line and the window's --clock; a click shows its date.
  { query: '?clock=13:06:59.50+12-22-2026', shot: 'desktop', clickClock: 'chosen-date' },
  { query: '?clock=2026-02-30T13:07', warns: /^desk16: ignoring clock=2026-02-30T13:07: expected a date/ },
  { query: '?clock=%00%1b[2J', warns: /^desk16: ignoring clock=/ },
  { query: '?shot-scale=9', box: [1280, 960], warns: /^desk16: ignoring shot-scale=9: / },
  { query: '?shot-scale=0', warns: /^desk16: ignoring shot-scale=0: / },
  { query: '?fill&scale=1', box: [640, 480], warns: /^desk16: ignoring fill: scale=1 gives / },
];

describe('URL parameters', { concurrency: true }, () => {
  // ?kiosk: Shutdown starts the desktop afresh, as at power-on, without the end message.
  test('with ?kiosk, Shutdown starts the desktop afresh', async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 1000 }, timezoneId: 'UTC' });
    const opened = await context.newPage();
    await opened.goto(options.url + '?kiosk&clock=13:06:59.50+12-22-2026');
    await opened.waitForFunction(() => globalThis.desk16?.frames > 0, null, { timeout: 20000 });
    await waitForShot(opened, 'desktop', canvasOf);
    const clickAt = async (x, y) => {
      const at = await pagePoint(opened, x, y);
      await opened.mouse.click(at.x, at.y);
    };
    await clickAt(580, 467);
    await waitForShot(opened, 'chosen-date', canvasOf);
    await clickAt(300, 467);
    await waitForShot(opened, 'desktop', canvasOf);
    assert.equal(await opened.evaluate(() => desk16.state), 'running');
    assert.equal(await opened.evaluate(() => desk16.endStatus), null);
    assert.equal(await opened.locator('#ended').isVisible(), false);
    await context.close();
  });

  // ?shot-scale=3: the Screenshot button saves what `shot FILE pointer scale 3` writes, and the
  // recording says so; the canvas is as without it.
  test('with ?shot-scale=3, the screenshot is the headless shot at scale 3', async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 1000 }, timezoneId: 'UTC' });
    const opened = await context.newPage();
    await opened.clock.setFixedTime(new Date('2026-12-22T13:07:00Z'));
    await opened.goto(options.url + '?shot-scale=3');
    await opened.waitForFunction(() => globalThis.desk16?.frames > 0, null, { timeout: 60000 });
    await waitForShot(opened, 'desktop', canvasOf);
    const got = readPng(await download(opened, 'desk16-screenshot'));
    const want = readPng(path.join(options.shots, 'desktop-x3.png'));
    assert.deepEqual([got.width, got.height], [want.width, want.height]);
    assert.ok(Buffer.compare(got.data, want.data) === 0, 'the screenshot is not the headless shot');
    const recording = fs.readFileSync(await download(opened, 'desk16-save-recording'), 'utf8');
    assert.match(recording, /^shot desk16-\d{8}-\d{6}\.replay\.png pointer scale 3$/m);
    await context.close();
  });

  for (const { query, box, shot, warns, clickClock } of kParameters) {
    test(`the parameters ${query}${warns ? ' are ignored with one console line' : ''}`, async () => {
      const context = await browser.newContext({ viewport: { width: 1400, height: 1000 }, timezoneId: 'UTC' });
      const opened = await context.newPage();
      const lines = [];
      opened.on('console', (message) => lines.push(message.text()));
      await opened.goto(options.url + query);
      await opened.waitForFunction(() => globalThis.desk16?.frames > 0, null, { timeout: 60000 });
      if (box) {
        const size = await opened.locator('#screen').boundingBox();
        assert.deepEqual([size.width, size.height], box);
      }
      if (shot) await waitForShot(opened, shot, canvasOf);
      if (clickClock) {
        const at = await pagePoint(opened, 580, 467);
        await opened.mouse.click(at.x, at.y);
        await waitForShot(opened, clickClock, canvasOf);
      }
      const warnings = lines.filter((line) => line.includes('ignoring'));
      if (warns) {
        assert.equal(warnings.length, 1, lines.join('\n'));
        assert.match(warnings[0], warns);
      } else {
        assert.deepEqual(warnings, []);
      }
      assert.equal(await opened.evaluate(() => desk16.state), 'running');
      await context.close();
    });
  }
});
