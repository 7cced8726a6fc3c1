import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { canvasOf, openPage, pagePoint } from '../harness.mjs';
import { browser, options, waitForShot } from './session.mjs';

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
