import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';
import { openPage, pagePoint } from '../harness.mjs';
import { browser, kSettleMs, options } from './session.mjs';

// Every function key, F1 to F12, reaches the desktop's keyboard with its own scan code, and the
// browser's own use of it (help, reload, full screen, the developer tools) is held back. The
// page's recording names each key it handed the desktop by its scan code, so it holds a key line
// for each, in order; the page, not reloaded by F5, is still there to give it.
test('every function key reaches the desktop with its own scan code', async () => {
  const { context, page } = await openPage(browser, options.url);
  const desktop = await pagePoint(page, 320, 240);
  await page.mouse.click(desktop.x, desktop.y);  // the focus from the pointer: no keyboard pointer
  const expected = Array.from({ length: 12 }, (_, i) => `key f${i + 1}`);
  for (let n = 1; n <= 12; ++n) await page.keyboard.press(`F${n}`);
  const deadline = Date.now() + kSettleMs;
  let keys = [];
  while (keys.length < expected.length && Date.now() < deadline) {
    const [file] = await Promise.all([
      page.waitForEvent('download', { timeout: kSettleMs }),
      page.evaluate(() => document.getElementById('desk16-save-recording').click()),
    ]);
    keys = fs.readFileSync(await file.path(), 'utf8').split('\n').filter((l) => l.startsWith('key '));
  }
  assert.deepEqual(keys, expected);
  await context.close();
});
