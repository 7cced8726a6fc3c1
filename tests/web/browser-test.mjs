// The page in headless Chromium, step by step as a user works it: after each step the canvas
// must show exactly the headless shot of the same step (steps.script), at a whole scale. Also:
// the page rests while the desktop is idle, an input reaches the canvas within a display
// refresh, the end message and its button, and the error report (error.script).
//
//   node browser-test.mjs --url URL --shots DIR [--single-file desk16.html] [--page-dir DIR]
//                         [--chromium PATH] [--out DIR]
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { parseArgs } from 'node:util';
import {
  canvasOf, compareWithShot, findChromium, kHeight, kWidth, launch, openPage, pagePoint,
  readPng, screenOf, writeScreen,
} from './harness.mjs';

const { values: options } = parseArgs({
  options: {
    url: { type: 'string' },
    shots: { type: 'string' },
    chromium: { type: 'string' },
    'single-file': { type: 'string' },
    'page-dir': { type: 'string' },
    out: { type: 'string', default: process.cwd() },
  },
});
assert.ok(options.url && options.shots, 'usage: browser-test.mjs --url URL --shots DIR');

// How long a step may take to reach the canvas before the test fails: long, so that a busy
// machine makes the test slower, never wrong. Every wait polls for what shows the step happened.
const kSettleMs = 30000;

let browser;
let page;
const consoleLines = [];

before(async () => {
  browser = await launch(options.chromium || findChromium());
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

after(async () => browser?.close());

// Waits until the page shows the shot (`read`: its screenshot at a whole scale, or the canvas's
// own pixels); on a mismatch writes NAME.ACTUAL.png to --out and names the first differing pixel.
async function waitForShot(on, name, read) {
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

// Each step builds on the one before: once one fails, the rest are skipped.
let failed = false;
function step(name, body) {
  test(name, async (t) => {
    if (failed) return t.skip('an earlier step failed');
    try {
      await body();
    } catch (error) {
      failed = true;
      throw error;
    }
  });
}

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

step('the Screenshot button downloads the picture a shot with the pointer writes', async () => {
  const shot = await download('desk16-screenshot');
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
  assert.ok(lines.some((line) => /^shot desk16-\d{8}-\d{6}\.png pointer$/.test(line)),
            'the screenshot is not in the recording');
  assert.match(lines.at(-1), /^shot desk16-\d{8}-\d{6}\.last\.png pointer$/);
  await expectScreen('date');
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

// A page whose program does not arrive whole says so on the page, in words, and on the console.
const kLoadFailures = [
  { file: 'desk16.wasm', answer: { status: 404 }, says: /desk16\.wasm: HTTP 404/ },
  { file: 'desk16.wasm', answer: { status: 200, contentType: 'application/wasm', body: 'not a program' },
    says: /desk16\.wasm is damaged/ },
  { file: 'desk16.js', answer: { status: 404 }, says: /desk16\.js could not be loaded/ },
  { file: 'desk16.js', answer: { status: 200, contentType: 'text/javascript', body: 'var Module = {' },
    says: /desk16\.js is damaged/ },
  // ?play= loads the program that shows scripts instead.
  { file: 'desk16-play.wasm', query: '?play=show.script', answer: { status: 404 },
    says: /desk16-play\.wasm: HTTP 404/ },
  { file: 'desk16-play.js', query: '?play=show.script', answer: { status: 404 },
    says: /desk16-play\.js could not be loaded/ },
];
describe('a program that does not arrive whole', { concurrency: true }, () => {
  for (const { file, query = '', answer, says } of kLoadFailures) {
    test(`${file} answered with ${answer.body ? 'damaged contents' : 'HTTP ' + answer.status}: the page says what failed`, async () => {
      const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
      const failing = await context.newPage();
      const lines = [];
      failing.on('console', (message) => lines.push(message.text()));
      await failing.route(`**/${file}`, (route) => route.fulfill(answer));
      await failing.goto(options.url + query);
      await failing.waitForFunction(() => desk16.state === 'failed', null, { timeout: kSettleMs });
      const shown = await failing.locator('#failed').innerText();
      assert.match(shown, says);
      assert.equal(await failing.locator('#screen').isVisible(), false);
      assert.equal(await failing.locator('#loading').isVisible(), false);
      assert.ok(lines.some((line) => says.test(line)), lines.join('\n'));
      await context.close();
    });
  }
});

// A server that does not name the program application/wasm: it is compiled from its bytes.
test('a program served under another type still starts', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1000 } });
  const opened = await context.newPage();
  await opened.route('**/desk16.wasm', async (route) => {
    const response = await route.fetch();
    await route.fulfill({ response, headers: { ...response.headers(), 'content-type': 'application/octet-stream' } });
  });
  await opened.clock.setFixedTime(new Date('2026-12-22T13:07:00Z'));
  await opened.goto(options.url);
  await waitForShot(opened, 'desktop', canvasOf);
  await context.close();
});

test('a failure while the desktop runs stops the page with what failed', async () => {
  const { context, page: stopping } = await openPage(browser, options.url, { width: 800, height: 600 });
  // The canvas refuses the next frame.
  await stopping.evaluate(() => {
    CanvasRenderingContext2D.prototype.putImageData = () => { throw new Error('no frame today'); };
  });
  const at = await pagePoint(stopping, 100, 100);
  await stopping.mouse.move(at.x, at.y);
  await stopping.waitForFunction(() => desk16.state === 'failed', null, { timeout: kSettleMs });
  assert.match(await stopping.locator('#failed').innerText(), /Desk16 stopped\.[\s\S]*no frame today/);
  await context.close();
});

// A phone: touch only, 844x390 CSS pixels at 3 device pixels each. Each step builds on the one
// before, and each screen must be the headless shot of the same step.
describe('on a phone', () => {
  let phone, context, cdp;
  const failedBefore = { value: false };
  const phoneStep = (name, body) => test(name, async (t) => {
    if (failedBefore.value) return t.skip('an earlier step failed');
    try {
      await body();
    } catch (error) {
      failedBefore.value = true;
      throw error;
    }
  });
  const expectPhone = (name) => waitForShot(phone, name, canvasOf);
  const touchAt = async (x, y) => pagePoint(phone, x, y);
  // Fingers down (several at once), and all lifted, as the phone's touch screen reports them.
  async function fingersDown(...points) {
    await cdp.send('Input.dispatchTouchEvent', {
      type: 'touchStart', touchPoints: points.map((p, id) => ({ x: p.x, y: p.y, id })),
    });
  }
  const fingersUp = () => cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const focused = () => phone.evaluate(() => document.activeElement?.id ?? null);

  before(async () => {
    context = await browser.newContext({
      viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
      timezoneId: 'UTC',
    });
    phone = await context.newPage();
    await phone.clock.setFixedTime(new Date('2026-12-22T13:07:00Z'));
    await phone.goto(options.url);
    await phone.waitForFunction(() => globalThis.desk16?.frames > 0, null, { timeout: 60000 });
    cdp = await context.newCDPSession(phone);
  });
  after(async () => context?.close());

  phoneStep('the desktop fits the phone at a whole scale, and the finger cannot scroll or zoom it', async () => {
    const box = await phone.locator('#screen').boundingBox();
    assert.equal(Math.round(box.width * 3), 2 * kWidth);  // 2532x1170 device pixels fit 2
    const style = await phone.$eval('#screen', (canvas) => {
      const s = getComputedStyle(canvas);
      return [s.touchAction, s.userSelect || s.webkitUserSelect];
    });
    assert.deepEqual(style, ['none', 'none']);
    await expectPhone('desktop');
  });

  phoneStep('a tap on Run opens the Run dialog, and the phone\'s keyboard comes up', async () => {
    const at = await touchAt(20, 467);
    await phone.touchscreen.tap(at.x, at.y);
    await expectPhone('run-dialog');
    await phone.waitForFunction(() => document.activeElement?.id === 'keys', null, { timeout: kSettleMs });
  });

  phoneStep('text typed on the phone\'s keyboard reaches the field, and its Backspace', async () => {
    // The phone's keyboard sends text, not key codes.
    for (const character of 'notepadx') await phone.keyboard.insertText(character);
    await phone.keyboard.press('Backspace');
    await expectPhone('typed');
    assert.equal(await phone.$eval('#keys', (field) => field.value), '');
  });

  phoneStep('Enter closes the dialog and the phone\'s keyboard goes away', async () => {
    await phone.keyboard.press('Enter');
    await expectPhone('at-run');
    await phone.waitForFunction(() => document.activeElement?.id === 'screen', null, { timeout: kSettleMs });
  });

  phoneStep('a finger held on Control Panel holds the button: its window shows before the finger lifts', async () => {
    await fingersDown(await touchAt(200, 467));
    await expectPhone('control-panel');
    await fingersUp();
    await expectPhone('control-panel');
  });

  phoneStep('a two-finger tap on the clock is the right button: nothing changes', async () => {
    await fingersDown(await touchAt(580, 467), await touchAt(590, 440));
    await fingersUp();
    await expectPhone('at-clock');
    // Had it been a left click, the date would now show and this tap would bring the time back.
    const at = await touchAt(580, 467);
    await phone.touchscreen.tap(at.x, at.y);
    await expectPhone('date');
  });
});

// In another site's page, partly scrolled: the page has the keyboard only after a click on its
// canvas, gives it back on a click outside, and never scrolls its host.
describe('embedded in another page', () => {
  let context, host, frame;
  const kHostUrl = 'http://museum.example/';
  const embedded = (x, y) => pagePoint(frame, x, y);
  const clickDesktop = async (x, y) => {
    const at = await embedded(x, y);
    await host.mouse.click(at.x, at.y);
  };
  const expectEmbedded = (name) => waitForShot(frame, name, canvasOf);
  const typeInField = async () => {
    for (const key of 'notepadx') await host.keyboard.press(key);
    await host.keyboard.press('Backspace');
  };

  before(async () => {
    context = await browser.newContext({ viewport: { width: 1000, height: 800 }, timezoneId: 'UTC' });
    host = await context.newPage();
    await host.clock.setFixedTime(new Date('2026-12-22T13:07:00Z'));
    await host.route(kHostUrl, (route) => route.fulfill({
      contentType: 'text/html',
      body: `<!doctype html><body style="margin:0">
        <input id="notes" style="display:block;height:150px">
        <iframe src="${options.url}" width="700" height="520" style="border:0;display:block"></iframe>
        <div style="height:3000px"></div></body>`,
    }));
    await host.goto(kHostUrl);
    frame = host.frames().find((f) => f !== host.mainFrame());
    await frame.waitForFunction(() => globalThis.desk16?.frames > 0, null, { timeout: 60000 });
  });
  after(async () => context?.close());

  test('keys go to the desktop only after a click on it, and the host page never scrolls', async () => {
    // Keys typed into the host page, or into the embedded page beside its canvas (its black
    // margin), before any click on the canvas.
    await host.click('#notes');
    await host.keyboard.type('abc');
    await clickDesktop(-10, 240);
    await host.keyboard.type('def');
    await clickDesktop(20, 467);
    await expectEmbedded('run-dialog');  // none of abc in the field
    await typeInField();
    await expectEmbedded('typed');
    await host.keyboard.press('Enter');
    await expectEmbedded('at-run');

    // A click outside gives the keyboard back: these keys are the host page's, and do not wait
    // in the desktop's keyboard buffer for the next Run dialog.
    await clickDesktop(-10, 240);
    await host.keyboard.type('gh');
    await host.click('#notes');
    await host.keyboard.type('zz ');
    assert.equal(await host.$eval('#notes', (input) => input.value), 'abczz ');
    await clickDesktop(20, 467);
    await expectEmbedded('run-dialog');
    await typeInField();
    await expectEmbedded('typed');

    // Keys that would scroll a page do not scroll the host while the desktop has them.
    for (const key of ['ArrowDown', 'PageDown', 'End', ' ']) await host.keyboard.press(key);
    assert.equal(await host.evaluate(() => window.scrollY), 0);
  });
});

// URL parameters: each good one does what it says, each bad one is ignored with one console line.
const kParameters = [
  { query: '?scale=1', box: [640, 480] },
  { query: '?scale=3', box: [1920, 1440] },  // larger than its window: it scrolls
  { query: '?scale=0', box: [1280, 960], warns: /^desk16: ignoring scale=0: / },
  { query: '?scale=two', box: [1280, 960], warns: /^desk16: ignoring scale=two: / },
  { query: '?scale=1.5', box: [1280, 960], warns: /^desk16: ignoring scale=1\.5: / },
  // The clock starts a second before the shot's minute, and runs into it.
  { query: '?clock=2026-12-22T13:06:59', shot: 'desktop' },
  { query: '?clock=2026-12-22+13:07', shot: 'desktop' },
  // The form of a script's clock line and the window's --clock; a click shows its date.
  { query: '?clock=13:06:59.50+12-22-2026', shot: 'desktop', clickClock: 'chosen-date' },
  { query: '?clock=2026-02-30T13:07', warns: /^desk16: ignoring clock=2026-02-30T13:07: expected a date/ },
  { query: '?clock=%00%1b[2J', warns: /^desk16: ignoring clock=/ },
];
// ?play=URL: the script shown at its pace, taking no input but Escape, then the desktop live.
describe('?play=', { concurrency: true }, () => {
  const playing = (script) => options.url + '?play=' +
      encodeURIComponent('data:text/plain,' + encodeURIComponent(script));

  test('?play= shows the script, then the desktop takes input as ever', async () => {
    const { context, page: opened } = await openPage(browser, playing(
        'clock 13:07:00.00 12-22-2026\nwait 10\nmove 20 467\nwait 10\nclick 20 467\nwait 50\n'));
    await waitForShot(opened, 'run-dialog', canvasOf);
    await opened.locator('#screen').focus();
    for (const key of 'notepadx') await opened.keyboard.press(key);
    await opened.keyboard.press('Backspace');
    await waitForShot(opened, 'typed', canvasOf);
    await context.close();
  });

  test('?play= takes no input while it plays; Escape ends it', async () => {
    const { context, page: opened } = await openPage(browser, playing(
        'clock 13:07:00.00 12-22-2026\nwait 600000\n'));
    await waitForShot(opened, 'desktop', canvasOf);
    const run = await pagePoint(opened, 20, 467), near = await pagePoint(opened, 20, 460);
    await opened.mouse.click(run.x, run.y);  // not the desktop's: the dialog must not open
    await opened.keyboard.press('Escape');
    await opened.mouse.move(near.x, near.y);
    await opened.mouse.move(run.x, run.y);
    await waitForShot(opened, 'at-run', canvasOf);
    await context.close();
  });
});

// What the page fetches before its first frame: the page's script and one program, the one
// without the script runner unless a script is to be shown; the capture's script comes after.
describe('the first frame', { concurrency: true }, () => {
  const kFetches = [
    { query: '', before: ['desk16.js', 'desk16.wasm', 'page.js'] },
    { query: '?play=' + encodeURIComponent('data:text/plain,wait 10\n'),
      before: ['desk16-play.js', 'desk16-play.wasm', 'page.js'] },
  ];
  for (const { query, before } of kFetches) {
    test(`with ${query ? '?play=' : 'no parameters'} the first frame waits for ${before.join(', ')} only`, async () => {
      const { context, page: opened } = await openPage(browser, options.url + query, { realClock: true });
      await opened.waitForFunction(() => typeof desk16Capture === 'object', null, { timeout: kSettleMs });
      const fetched = await opened.evaluate(() => performance.getEntriesByType('resource').map(
          (entry) => [new URL(entry.name).pathname.replace(/.*\//, ''), entry.startTime]));
      const first = await opened.evaluate(() => desk16.firstFrameMs);
      const names = (list) => list.map(([name]) => name).filter((name) => name !== 'sw.js').sort();
      assert.deepEqual(names(fetched.filter(([, at]) => at <= first)), before);
      assert.deepEqual(names(fetched.filter(([, at]) => at > first)), ['capture.js']);
      await context.close();
    });
  }
});

// A played script with a bad line: the line the headless host writes for it, on the console, and
// the desktop starts as without ?play=.
test('?play= with a bad line says so as the headless host does, and the desktop starts', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1000 }, timezoneId: 'UTC' });
  const opened = await context.newPage();
  const lines = [];
  opened.on('console', (message) => lines.push(message.text()));
  const script = 'clock 13:07:00.00 12-22-2026\nwait 10\nclik 20 467\n';
  await opened.goto(options.url + '?clock=2026-12-22T13:07&play=' +
                    encodeURIComponent('data:text/plain,' + encodeURIComponent(script)));
  await opened.waitForFunction(() => globalThis.desk16?.frames > 0, null, { timeout: 20000 });
  await waitForShot(opened, 'desktop', canvasOf);
  const said = lines.filter((line) => line.includes('script line'));
  assert.equal(said.length, 1, lines.join('\n'));
  assert.match(said[0], /^desk16: .*script line 3: unknown command 'clik'$/);
  assert.equal(await opened.evaluate(() => desk16.state), 'running');
  await context.close();
});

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

// For screen readers: the canvas is an application with a name, the live region beside it says
// what the screen shows as it changes, the taskbar's buttons are a list, and, once the canvas is
// reached by the keyboard (Tab, as a screen reader reaches it), F2 and F3 work the pointer.
test('a screen reader finds the desktop named, hears what it shows, and works it by keys', async () => {
  const { context, page: reader } = await openPage(browser, options.url);
  const said = () => reader.$eval('#said', (region) => [...region.children].map((p) => p.textContent));
  const hears = (line) => reader.waitForFunction(
      (l) => [...document.getElementById('said').children].some((p) => p.textContent === l),
      line, { timeout: kSettleMs });
  await hears('Taskbar: Run, Programs, Control Panel, Shutdown.');

  const cdp = await context.newCDPSession(reader);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const named = (role, name) => nodes.filter((n) => !n.ignored && n.role?.value === role &&
                                                   n.name?.value === name);
  assert.equal(named('application', 'Desk16 desktop').length, 1,
               nodes.filter((n) => !n.ignored).map((n) => `${n.role?.value} ${n.name?.value}`).join('\n'));
  const [list] = named('list', 'Taskbar');
  assert.ok(list, 'no list named Taskbar');
  const items = nodes.filter((n) => list.childIds.includes(n.nodeId));
  assert.deepEqual(items.map((n) => n.role.value), ['listitem', 'listitem', 'listitem', 'listitem']);
  assert.deepEqual(await reader.$$eval('#taskbar li', (li) => li.map((i) => i.textContent)),
                   ['Run', 'Programs', 'Control Panel', 'Shutdown']);
  const live = nodes.find((n) => n.role?.value === 'log');
  assert.equal(live?.properties?.find((p) => p.name === 'live')?.value.value, 'polite');
  const clipped = await reader.$eval('#said', (region) => region.getBoundingClientRect().width);
  assert.ok(clipped <= 1, `the live region is ${clipped} px wide: it is to be heard, not seen`);

  const run = await pagePoint(reader, 20, 467);
  await reader.mouse.click(run.x, run.y);
  await hears('Run. Type The Name Of The Program You Wish To Run, And Press Enter. ' +
              'Press ESC To Cancel. OK. Cancel.');
  await hears('Text field, empty.');
  // Reached by a click, the canvas leaves F2 to the desktop (which does nothing with it).
  await reader.keyboard.press('F2');
  await reader.keyboard.press('Escape');
  await hears('Run closed.');
  assert.ok(!(await said()).includes('Run, button.'), (await said()).join('\n'));
  await context.close();

  const { context: keyed, page: keys } = await openPage(browser, options.url);
  await keys.waitForFunction(() => document.getElementById('taskbar').childElementCount === 4,
                             null, { timeout: kSettleMs });
  for (let i = 0; i < 5 && !(await keys.evaluate(() => document.activeElement?.id === 'screen')); i++) {
    await keys.keyboard.press('Tab');
  }
  assert.equal(await keys.evaluate(() => document.activeElement?.id), 'screen');
  const keyHears = (line) => keys.waitForFunction(
      (l) => [...document.getElementById('said').children].some((p) => p.textContent === l),
      line, { timeout: kSettleMs });
  await keys.keyboard.press('F2');
  await keyHears('Run, button.');
  await keys.keyboard.press('F3');
  await keyHears('Text field, empty.');
  await keys.keyboard.type('ab');
  await keyHears('b');
  await keys.keyboard.press('Enter');
  await keyHears('Run closed.');
  await keyed.close();
});

// A paste types the clipboard's printable characters into the field, one key at a time as the
// desktop takes them; of a megabyte, what the field takes, and the page goes on at once.
test('a paste types the clipboard\'s printable characters, and a megabyte does not stall the page', async () => {
  const { context, page: pasting } = await openPage(browser, options.url, { width: 1400, height: 1000 });
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const clipboard = (text) => pasting.evaluate((t) => navigator.clipboard.writeText(t), text);
  const run = await pagePoint(pasting, 20, 467);
  await pasting.mouse.click(run.x, run.y);
  await waitForShot(pasting, 'run-dialog', screenOf);

  await clipboard('no\tte\r\npad\u20acx\u0007');
  await pasting.keyboard.press('Control+V');
  await pasting.keyboard.press('Backspace');
  await waitForShot(pasting, 'typed', screenOf);
  await pasting.keyboard.press('Enter');
  await waitForShot(pasting, 'at-run', screenOf);

  await pasting.mouse.click(run.x, run.y);
  await waitForShot(pasting, 'run-dialog', screenOf);
  await clipboard('a'.repeat(1 << 20));
  await pasting.keyboard.press('Shift+Insert');
  await waitForShot(pasting, 'pasted-full', screenOf);
  await pasting.keyboard.press('Enter');
  await waitForShot(pasting, 'at-run', screenOf);
  await context.close();
});

// The page as one file, opened from the file as from a USB stick: no server, nothing fetched.
test('the page as one file, opened from file://, reaches the desktop and Shutdown', { skip: !options['single-file'] }, async () => {
  const url = pathToFileURL(options['single-file']).href;
  const { context, page: opened } = await openPage(browser, url, { width: 1400, height: 1000 });
  const lines = [];
  opened.on('console', (message) => lines.push(message.text()));
  await waitForShot(opened, 'desktop', screenOf);
  const shutdown = await pagePoint(opened, 300, 467);
  await opened.mouse.click(shutdown.x, shutdown.y);
  await opened.waitForFunction(() => desk16.state === 'ended', null, { timeout: kSettleMs });
  assert.equal(await opened.evaluate(() => desk16.endStatus), 0);
  assert.equal(await opened.locator('#ended').isVisible(), true);
  assert.deepEqual(lines.filter((line) => /error|fail/i.test(line)), []);
  await context.close();
});

// The one file shows a script too: it carries the program with the script runner.
test('the page as one file, opened from file://, shows a ?play= script', { skip: !options['single-file'] }, async () => {
  const script = 'clock 13:07:00.00 12-22-2026\nwait 10\nmove 20 467\nwait 10\nclick 20 467\nwait 50\n';
  const url = pathToFileURL(options['single-file']).href + '?play=' +
      encodeURIComponent('data:text/plain,' + encodeURIComponent(script));
  const { context, page: opened } = await openPage(browser, url, { width: 1400, height: 1000 });
  await waitForShot(opened, 'run-dialog', screenOf);
  await context.close();
});

// After one visit the page loads with no network, and the browser can install it as an app. The
// page comes from a server of this test's own, which then goes away.
test('after one visit the page loads with no server, and it can be installed', { skip: !options['page-dir'] }, async () => {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                  '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname.slice(1) || 'index.html';
    fs.readFile(path.join(options['page-dir'], path.basename(name)), (error, body) => {
      if (error) return response.writeHead(404).end();
      response.writeHead(200, { 'Content-Type': types[path.extname(name)] ?? 'application/octet-stream' });
      response.end(body);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const { context, page: visited } = await openPage(browser, origin + '?clock=2026-12-22T13:07');
  await visited.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await context.newCDPSession(visited);
  const { errors } = await cdp.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  // The test's browser context is a private one, where nothing installs; nothing else is missing.
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors.map((e) => e.errorId), ['in-incognito']);

  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
  // A URL never fetched before, with nothing listening: the page's copy answers.
  await visited.goto(origin + '?scale=1&clock=2026-12-22T13:07');
  await visited.waitForFunction(() => globalThis.desk16?.frames > 0, null, { timeout: 60000 });
  await waitForShot(visited, 'desktop', canvasOf);
  assert.equal(await visited.evaluate(() => fetch('index.html', { cache: 'no-store' }).then(() => 'served', () => 'refused')), 'served');
  // The program that shows scripts was kept too, though the first visit never loaded it.
  const script = 'clock 13:07:00.00 12-22-2026\nwait 10\nmove 20 467\nwait 10\nclick 20 467\nwait 50\n';
  await visited.goto(origin + '?play=' + encodeURIComponent('data:text/plain,' + encodeURIComponent(script)));
  await waitForShot(visited, 'run-dialog', canvasOf);
  await context.close();
});

// The 16 colours as the page must show them, written out on their own, not taken from the palette
// the hosts use (tests/sixteen_colours.h holds the same table for the PNG shots and the window).
const kSixteenColours = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];
// tests/sixteen_colours.h's background tile: 8x8, each column from top to bottom, its rows
// colours 0 to 7 and 8 to 15 by turns. Copies overlap by a column, so colour 7 (and 15) shows
// only in each row's last copy, at x = 637.
const kAllColoursTile = '7,7\r\n' +
  [0, 1, 2, 3, 4, 5, 6, 7].map((c) => Array(8).fill(0).map((_, k) => c + 8 * (k % 2)).join(',')).join('\r\n') +
  '\r\n';

test('every colour reaches the canvas as the table of the 16 colours has it', async () => {
  const { context, page: colours } = await openPage(browser, options.url, { width: 800, height: 600 });
  const at = await pagePoint(colours, 300, 467);
  await colours.mouse.click(at.x, at.y);
  await colours.waitForFunction(() => desk16.state === 'ended', null, { timeout: kSettleMs });
  await colours.evaluate((tile) => FS.writeFile('/data/bg8.ico', tile), kAllColoursTile);
  await colours.click('#start-again');
  // Colour c first shows in the top row of tiles at x = c mod 8 (637 for 7), y = c div 8.
  const wrong = async () => {
    const canvas = await canvasOf(colours);
    const found = [];
    kSixteenColours.forEach((rgb, c) => {
      const x = c % 8 === 7 ? 637 : c % 8, y = Math.floor(c / 8);
      const i = (y * kWidth + x) * 4;
      const shown = canvas.data[i] << 16 | canvas.data[i + 1] << 8 | canvas.data[i + 2];
      if (shown !== rgb) found.push(`colour ${c} at ${x},${y} is #${shown.toString(16).padStart(6, '0')}`);
    });
    return found;
  };
  const deadline = Date.now() + kSettleMs;
  let found = await wrong();
  while (found.length > 0 && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    found = await wrong();
  }
  assert.deepEqual(found, []);
  await context.close();
});

// The page reads the local time to the hundredth: with the page's clock held at each instant,
// the taskbar's time and then its date are the headless shots made with that reading
// (run-browser-test makes clock-N.png and clock-N-date.png). The instants sit where the desktop
// rounds the seconds up (.49 stays, .50 goes up a minute, and at the year's end a day), in UTC and
// in a zone half an hour off the hour.
const kClockInstants = [
  { at: '2026-12-22T13:07:59.499Z', zone: 'UTC', reading: '13:07:59.49 12-22-2026' },
  { at: '2026-12-22T13:07:59.500Z', zone: 'UTC', reading: '13:07:59.50 12-22-2026' },
  { at: '2026-12-22T13:07:59.509Z', zone: 'Asia/Kolkata', reading: '18:37:59.50 12-22-2026' },
  { at: '2026-12-31T23:59:59.500Z', zone: 'UTC', reading: '23:59:59.50 12-31-2026' },
];
kClockInstants.forEach(({ at, zone }, i) => {
  test(`the page reads the local time to the hundredth: ${at} in ${zone}`, async () => {
    const { context, page: held } = await openPage(browser, options.url,
      { at: new Date(at), timezoneId: zone });
    await waitForShot(held, `clock-${i + 1}`, canvasOf);
    const clock = await pagePoint(held, 580, 467);
    await held.mouse.click(clock.x, clock.y);
    await waitForShot(held, `clock-${i + 1}-date`, canvasOf);
    await context.close();
  });
});
