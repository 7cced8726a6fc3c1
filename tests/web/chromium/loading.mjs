// A program that does not arrive whole, or that stops while the desktop runs: the page says
// what failed, in words and on the console.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { canvasOf, openPage, pagePoint } from '../harness.mjs';
import { browser, kSettleMs, options, waitForShot } from './session.mjs';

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
