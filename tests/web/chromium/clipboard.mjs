import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';
import { PNG } from 'pngjs';
import { openPage } from '../harness.mjs';
import { browser, kSettleMs, options } from './session.mjs';

// A viewport with room beside the canvas for the buttons, which are clicked as the user does.
const kRoomy = { width: 1600, height: 1000 };

// The Screenshot button, clicked, downloads the shot and copies it to the clipboard, and the
// note says so. The browser keeps pictures on its clipboard decoded and written again, so the
// picture read back is compared pixel by pixel with the download.
async function clickScreenshot(page) {
  const [file] = await Promise.all([
    page.waitForEvent('download', { timeout: kSettleMs }),
    page.click('#desk16-screenshot'),
  ]);
  return file.path();
}

async function noteSays(page, pattern) {
  await page.waitForFunction((source) => new RegExp(source).test(
      document.getElementById('note-text').textContent), pattern.source, { timeout: kSettleMs });
}

test('the screenshot is copied to the clipboard as the picture downloaded', async () => {
  const { context, page } = await openPage(browser, options.url + '?shot-scale=2', kRoomy);
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const downloaded = PNG.sync.read(fs.readFileSync(await clickScreenshot(page)));
  await noteSays(page, /^desk16-\d{8}-\d{6}\.png is downloaded and copied to the clipboard\.$/);
  const copied = PNG.sync.read(Buffer.from(await page.evaluate(async () => {
    const [item] = await navigator.clipboard.read();
    return [...new Uint8Array(await (await item.getType('image/png')).arrayBuffer())];
  })));
  assert.deepEqual([copied.width, copied.height], [1280, 960]);
  assert.ok(Buffer.compare(copied.data, downloaded.data) === 0, 'the copy is not the download');
  await context.close();
});

// A browser that refuses the page its clipboard: the shot is downloaded all the same, and the
// note gives the browser's reason.
test('a clipboard refused still downloads the screenshot, and the note says why', async () => {
  const { context, page } = await openPage(browser, options.url, {
    ...kRoomy,
    prepare: (opened) => opened.addInitScript(() => {
      navigator.clipboard.write = () =>
        Promise.reject(new DOMException('Write permission denied.', 'NotAllowedError'));
    }),
  });
  assert.ok(fs.statSync(await clickScreenshot(page)).size > 0);
  await noteSays(page,
      /^desk16-\d{8}-\d{6}\.png is downloaded, not copied to the clipboard: Write permission denied\.$/);
  await context.close();
});
