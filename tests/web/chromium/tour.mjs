// The page step by step as a user works it: after each step the canvas must show exactly the
// headless shot of the same step (steps.script), at a whole scale. Also: an input reaches the
// canvas within a display refresh, the capture's buttons, the end message and its button, the
// error report (error.script), and a large icon file.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { before, describe } from 'node:test';
import { kHeight, kWidth, openPage, pagePoint, readPng, screenOf } from '../harness.mjs';
import { browser, chainOfSteps, kSettleMs, options, waitForShot } from './session.mjs';

describe('the tour', () => {
  let page;
  const consoleLines = [];

  before(async () => {
    ({ page } = await openPage(browser, options.url));
    page.on('console', (message) => consoleLines.push(message.text()));
    // Input events as the page receives them, to time them against the frames the host presents.
    await page.evaluate(() => {
      globalThis.inputTimes = [];
      for (const type of ['keydown', 'mousedown']) {
        window.addEventListener(type, (event) => inputTimes.push(event.timeStamp), true);
      }
    });
  });

  const expectScreen = (name) => waitForShot(page, name, screenOf);

  async function click(x, y, button = 'left') {
    const at = await pagePoint(page, x, y);
    await page.mouse.click(at.x, at.y, { button });
  }

  async function move(x, y) {
    const at = await pagePoint(page, x, y);
    await page.mouse.move(at.x, at.y);
  }

  // For each input since `from`, the time from the event to the first frame presented after it.
  async function inputToFrameMs(from) {
    return page.evaluate((start) => inputTimes.slice(start).map((t) => {
      const frame = desk16.frameTimes.find((f) => f >= t);
      return frame === undefined ? Infinity : frame - t;
    }), from);
  }

  const inputCount = () => page.evaluate(() => inputTimes.length);

  const step = chainOfSteps();

  step('the desktop is shown at the largest whole scale that fits, crisp, with no browser cursor', async () => {
    const box = await page.locator('#screen').boundingBox();
    assert.deepEqual([box.width, box.height], [2 * kWidth, 2 * kHeight]);  // 1400x1000 fits 2
    const style = await page.$eval('#screen', (canvas) => {
      const s = getComputedStyle(canvas);
      return { cursor: s.cursor, rendering: s.imageRendering };
    });
    assert.equal(style.cursor, 'none');
    assert.equal(style.rendering, 'pixelated');
    await expectScreen('desktop');
  });

  step('the pointer follows the mouse', async () => {
    await move(20, 467);
    await expectScreen('at-run');
  });

  step('Run opens the Run dialog', async () => {
    await click(20, 467);
    await expectScreen('run-dialog');
  });

  step('typed keys reach the field, each with a frame of its own', async () => {
    const from = await inputCount();
    for (const key of 'notepadx') {
      // Each key is pressed once the one before has its frame.
      const frames = await page.evaluate(() => desk16.frames);
      await page.keyboard.press(key);
      await page.waitForFunction((before) => desk16.frames > before, frames, { timeout: kSettleMs });
    }
    await page.keyboard.press('Backspace');
    await expectScreen('typed');
    const delays = await inputToFrameMs(from);
    console.log(`key to frame: ${delays.map((d) => d.toFixed(1)).join(' ')} ms`);
    assert.equal(delays.length, 9);
  });

  step('a right click brings up no menu and changes nothing', async () => {
    // The right button changes nothing on the desktop; its release waits for the driver's next
    // calls, which come only after a key.
    const prevented = page.evaluate(() => new Promise((resolve) => {
      window.addEventListener('contextmenu', (event) => resolve(event.defaultPrevented), { once: true });
    }));
    await click(20, 467, 'right');
    assert.equal(await prevented, true);
    await expectScreen('typed');
  });

  step('Enter closes the dialog and the screen is restored', async () => {
    await page.keyboard.press('Enter');
    await expectScreen('at-run');
  });

  step('Control Panel opens its window while the button is held', async () => {
    // The window is drawn again on every pass while the button is down: the same picture.
    await move(200, 467);
    await page.mouse.down();
    await expectScreen('control-panel');
    await page.mouse.up();
    await expectScreen('control-panel');
  });

  step('a click on the clock shows the date', async () => {
    await click(580, 467);
    await expectScreen('date');
  });

  // The page's capture (the buttons beside the canvas): clicked from the page's script, so that
  // the mouse stays where it is over the desktop.
  async function download(buttonId) {
    const [file] = await Promise.all([
      page.waitForEvent('download', { timeout: kSettleMs }),
      page.evaluate((id) => document.getElementById(id).click(), buttonId),
    ]);
    return { name: file.suggestedFilename(), path: await file.path() };
  }

  let screenshot, saved;  // the Screenshot button's download; Save recording's, and its shot line

  step('the Screenshot button downloads the picture a shot with the pointer writes', async () => {
    const shot = screenshot = await download('desk16-screenshot');
    assert.match(shot.name, /^desk16-\d{8}-\d{6}\.png$/);
    const got = readPng(shot.path), want = readPng(path.join(options.shots, 'date.png'));
    assert.deepEqual([got.width, got.height], [kWidth, kHeight]);
    assert.ok(Buffer.compare(got.data, want.data) === 0, 'the screenshot is not the headless shot');
    await expectScreen('date');
  });

  step('Save recording downloads the session so far as a script that ends with a shot', async () => {
    const recording = await download('desk16-save-recording');
    assert.match(recording.name, /^desk16-\d{8}-\d{6}\.script$/);
    const lines = fs.readFileSync(recording.path, 'utf8').trimEnd().split('\n');
    assert.match(lines[0], /^# desk16 recording/);
    assert.match(lines[1], /^clock \d\d:\d\d:\d\d\.\d\d \d\d-\d\d-\d{4}$/);
    for (const line of ['move 20 467', 'press left', 'key n', 'key backspace', 'key enter',
                        'move 580 467']) {
      assert.ok(lines.includes(line), `no "${line}" in the recording`);
    }
    const replayName = screenshot.name.replace(/\.png$/, '.replay.png');
    assert.ok(lines.includes(`shot ${replayName} pointer`), 'the screenshot is not in the recording');
    assert.match(lines.at(-1), /^shot desk16-\d{8}-\d{6}\.last\.png pointer$/);
    await expectScreen('date');
    saved = { recording, replayName };
  });

  // Replayed in the folder the browser downloaded both into, the recording writes the same
  // picture again beside the screenshot, and leaves the screenshot as it was.
  step('the recording replayed beside the screenshot writes its own picture, not over it', async (t) => {
    if (!options.desk16) return t.skip('no --desk16 PATH --data DIR to replay it with');
    const { recording, replayName } = saved;
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'desk16-downloads-'));
    try {
      for (const file of [screenshot, recording]) {
        fs.copyFileSync(file.path, path.join(downloads, file.name));
      }
      const replay = spawnSync(options.desk16, ['--headless', '--data', options.data, recording.name],
                               { cwd: downloads, encoding: 'utf8', timeout: 120000 });
      assert.equal(replay.status, 0, replay.stderr);
      const mine = fs.readFileSync(path.join(downloads, screenshot.name));
      assert.ok(mine.equals(fs.readFileSync(screenshot.path)), 'the replay wrote over the screenshot');
      const again = readPng(path.join(downloads, replayName)), shot = readPng(screenshot.path);
      assert.ok(Buffer.compare(again.data, shot.data) === 0, 'the replay drew another picture');
    } finally {
      fs.rmSync(downloads, { recursive: true, force: true });
    }
  });

  step('Shutdown ends the system with the end message', async () => {
    await click(300, 467);
    await page.waitForFunction(() => desk16.state === 'ended', null, { timeout: kSettleMs });
    assert.equal(await page.evaluate(() => desk16.endStatus), 0);
    assert.equal(await page.locator('#screen').isVisible(), false);
    assert.equal((await page.locator('#ended p').textContent()).trim(), 'The system has ended.');
  });

  step('the button starts the system again', async () => {
    await page.click('#start-again');
    await expectScreen('desktop');
  });

  step('a missing icon file brings up the error report, and a key ends it', async () => {
    await click(300, 467);
    await page.waitForFunction(() => desk16.state === 'ended', null, { timeout: kSettleMs });
    // The page's program keeps its icon files in its own file system; take one away.
    await page.evaluate(() => {
      globalThis.runIcon = FS.readFile('/data/run.ico');
      FS.unlink('/data/run.ico');
    });
    await page.click('#start-again');
    await expectScreen('error');
    assert.ok(consoleLines.includes('desk16: File not found: run.ico'), consoleLines.join('\n'));
    await page.keyboard.press('x');
    await page.waitForFunction(() => desk16.state === 'ended', null, { timeout: kSettleMs });
    assert.equal(await page.evaluate(() => desk16.endStatus), 1);
    assert.equal(await page.locator('#ended').isVisible(), true);
  });

  step('a large icon file is read whole: the page\'s memory grows', async () => {
    // bg8.ico with 24 MB of numbers after the tile, which the desktop never reads: more than the
    // program's first 16 MiB of memory.
    await page.evaluate(() => {
      FS.writeFile('/data/run.ico', globalThis.runIcon);
      const tile = new TextDecoder().decode(FS.readFile('/data/bg8.ico'));
      FS.writeFile('/data/bg8.ico', tile + ',0'.repeat(12 * 1024 * 1024));
    });
    await page.click('#start-again');
    await expectScreen('desktop');
    assert.equal(await page.evaluate(() => desk16.state), 'running');
  });
});
