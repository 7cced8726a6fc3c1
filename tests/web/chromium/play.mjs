import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { canvasOf, pagePoint } from '../harness.mjs';
import { kSettleMs, openWithScripts, waitForShot } from './session.mjs';

const kRunDialog = 'clock 13:07:00.00 12-22-2026\nwait 10\nmove 20 467\nwait 10\nclick 20 467\nwait 50\n';

// ?play=URL: the script shown at its pace, taking no input but Escape, then the desktop live.
describe('?play=', { concurrency: true }, () => {
  test('?play= shows the script, then the desktop takes input as ever', async () => {
    const { context, page: opened } = await openWithScripts('?play=shows/run.script',
                                                            { 'run.script': kRunDialog });
    await waitForShot(opened, 'run-dialog', canvasOf);
    await opened.waitForFunction(() => !desk16.showing, null, { timeout: kSettleMs });
    await opened.locator('#screen').focus();
    for (const key of 'notepadx') await opened.keyboard.press(key);
    await opened.keyboard.press('Backspace');
    await waitForShot(opened, 'typed', canvasOf);
    await context.close();
  });

  test('?play= takes no input while it plays; Escape ends it', async () => {
    const { context, page: opened } = await openWithScripts(
        '?play=shows/long.script', { 'long.script': 'clock 13:07:00.00 12-22-2026\nwait 600000\n' });
    await waitForShot(opened, 'desktop', canvasOf);
    const run = await pagePoint(opened, 20, 467), near = await pagePoint(opened, 20, 460);
    await opened.mouse.click(run.x, run.y);  // not the desktop's: the dialog must not open
    await opened.keyboard.press('Escape');
    await opened.mouse.move(near.x, near.y);
    await opened.mouse.move(run.x, run.y);
    await waitForShot(opened, 'at-run', canvasOf);
    await context.close();
  });

  // On a phone, with no Escape to press: the button above the desktop says a recording is
  // showing, and a tap on it ends the show. The desktop's picture is the script's throughout.
  test('a show says so above the desktop and in the live region, and a tap on the button ends it', async () => {
    const { context, page: phone } = await openWithScripts(
        '?play=shows/long.script', { 'long.script': 'clock 13:07:00.00 12-22-2026\nwait 600000\n' },
        { width: 390, height: 844, device: { deviceScaleFactor: 3, isMobile: true, hasTouch: true } });
    const button = phone.locator('#end-show');
    await button.waitFor({ state: 'visible', timeout: kSettleMs });
    assert.match(await button.textContent(), /^Showing a recording/);
    const hears = (line) => phone.waitForFunction(
        (l) => [...document.getElementById('said').children].some((p) => p.textContent.startsWith(l)),
        line, { timeout: kSettleMs });
    await hears('Showing a recording');
    const [shown, screen] = [await button.boundingBox(), await phone.locator('#screen').boundingBox()];
    assert.ok(shown.y + shown.height <= screen.y && shown.height >= 24,
              `the button at ${JSON.stringify(shown)} is over the desktop at ${JSON.stringify(screen)}`);
    await waitForShot(phone, 'desktop', canvasOf);
    await phone.tap('#end-show');
    await hears('The recording has ended');
    assert.equal(await button.isVisible(), false);
    const run = await pagePoint(phone, 20, 467);
    await phone.touchscreen.tap(run.x, run.y);
    await waitForShot(phone, 'run-dialog', canvasOf);
    await context.close();
  });
});

// A script the page does not show: the note above the desktop says why, one console line says
// the same, and the desktop starts as without ?play= (with its clock: the page's own).
const kNotShown = [
  // Another site's script is never fetched, though that site would let the page have it.
  { query: '?play=http://elsewhere.example/shows/take.script',
    says: /^No script was shown: http:\/\/elsewhere\.example\/shows\/take\.script is not on this page's site/ },
  { query: '?play=//elsewhere.example/shows/take.script', says: /is not on this page's site/ },
  { query: '?play=' + encodeURIComponent('data:text/plain,' + encodeURIComponent(kRunDialog)),
    says: /^No script was shown: data:text\/plain,.* is not on this page's site/ },
  { query: '?play=', says: /^No script was shown: play= names no script\.$/ },
  { query: '?play=shows/missing.script', says: /could not be had \(HTTP 404\)/, fetches: true },
  { query: '?play=shows/stalled.script', says: /could not be had \(it did not arrive within 5 seconds\)/,
    fetches: true },
  { query: '?play=shows/bad.script', says: /^No script was shown: http:.*\/shows\/bad\.script: script line 3: unknown command 'clik'$/,
    fetches: true },
];
describe('a script the page does not show', { concurrency: true }, () => {
  for (const { query, says, fetches = false } of kNotShown) {
    test(`${query}: the page says why, and the desktop starts`, async () => {
      const lines = [];
      let elsewhere = 0;
      const { context, page: opened, fetched } = await openWithScripts(query, {
        'stalled.script': null, 'bad.script': 'clock 13:07:00.00 12-22-2026\nwait 10\nclik 20 467\n',
      }, {
        prepare: async (page) => {
          page.on('console', (message) => lines.push(message.text()));
          await page.context().route('http://elsewhere.example/**', (route) => {
            ++elsewhere;
            return route.fulfill({ contentType: 'text/plain', body: kRunDialog,
                                   headers: { 'Access-Control-Allow-Origin': '*' } });
          });
        },
      });
      await waitForShot(opened, 'desktop', canvasOf);
      await opened.waitForFunction(() => !document.getElementById('note').hidden, null, { timeout: kSettleMs });
      assert.match(await opened.locator('#note-text').textContent(), says);
      assert.equal(lines.filter((line) => line.startsWith('desk16: ignoring play=')).length +
                   lines.filter((line) => /script line/.test(line)).length, 1, lines.join('\n'));
      assert.equal(elsewhere, 0, 'another site was asked for the script');
      assert.equal(fetched.length > 0, fetches, `the page fetched ${fetched.join(', ')}`);
      assert.equal(await opened.evaluate(() => desk16.state), 'running');
      // The note goes when closed, and the desktop takes its place at the top.
      const before = (await opened.locator('#screen').boundingBox()).y;
      await opened.click('#note-close');
      assert.equal(await opened.locator('#bar').isVisible(), false);
      assert.ok((await opened.locator('#screen').boundingBox()).y < before);
      await context.close();
    });
  }
});
