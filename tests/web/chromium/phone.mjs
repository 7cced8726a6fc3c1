import assert from 'node:assert/strict';
import { after, before, describe } from 'node:test';
import { canvasOf, kWidth, pagePoint } from '../harness.mjs';
import { browser, chainOfSteps, kSettleMs, options, waitForShot } from './session.mjs';

// A phone: touch only, 844x390 CSS pixels at 3 device pixels each. Each step builds on the one
// before, and each screen must be the headless shot of the same step.
describe('on a phone', () => {
  let phone, context, cdp;
  const phoneStep = chainOfSteps();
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
