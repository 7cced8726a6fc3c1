import { test } from 'node:test';
import { openPage, pagePoint, screenOf } from '../harness.mjs';
import { browser, options, waitForShot } from './session.mjs';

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
