import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { canvasOf, pagePoint } from '../harness.mjs';
import { browser, kSettleMs, options, waitForShot } from './session.mjs';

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
  // The embedded page is another site's, run apart from the host page: a click that moves the
  // focus between them reaches the browser a little later, and keys typed before then still go
  // where the focus was. The side that loses the focus hears of it from the browser, once keys
  // go where the click sent them: the host sees the frame as its focused element, the frame
  // sees its document lose the focus.
  const until = (on, predicate) => on.waitForFunction(predicate, null, { timeout: kSettleMs });
  const focusInFrame = () => until(host, () => document.activeElement?.tagName === 'IFRAME');
  const focusInHost = () => until(frame, () => !document.hasFocus());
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
    await focusInFrame();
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
    await focusInHost();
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
