import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { openPage, pagePoint, screenOf } from '../harness.mjs';
import { browser, kSettleMs, options, waitForShot } from './session.mjs';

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

// The one file shows no script from elsewhere: a page opened from a file has no site of its
// own, and a data: URL could come from any link.
test('the page as one file, opened from file://, shows no ?play= script from elsewhere', { skip: !options['single-file'] }, async () => {
  const script = 'clock 13:07:00.00 12-22-2026\nwait 10\nmove 20 467\nwait 10\nclick 20 467\nwait 50\n';
  const url = pathToFileURL(options['single-file']).href + '?play=' +
      encodeURIComponent('data:text/plain,' + encodeURIComponent(script));
  const { context, page: opened } = await openPage(browser, url, { width: 1400, height: 1000 });
  await waitForShot(opened, 'desktop', screenOf);
  assert.match(await opened.locator('#note-text').textContent(), /is not on this page's site/);
  await context.close();
});
