import assert from 'node:assert/strict';
import { test } from 'node:test';
import { canvasOf, openPage, pagePoint } from '../harness.mjs';
import { browser, kSettleMs, options, waitForShot } from './session.mjs';

// The page's programs table: a name typed into Run opens the site's link for it in a new tab;
// an address that is not http or https, a name not in the table and a table of another site
// open nothing. The table is asked for only once Run closes with a name.
test('a name of the page\'s programs table opens its link in a new tab, and nothing else does', async () => {
  const asked = [];
  const table = { Manual: 'help/manual.html', EVIL: 'javascript:alert(1)', DATA: 'data:text/html,x' };
  const { context, page } = await openPage(browser, options.url, {
    width: 1400, height: 1000, device: { serviceWorkers: 'block' },
    prepare: async (opened) => {
      await opened.route(new URL('programs.json', options.url).href, (route) => {
        asked.push(route.request().url());
        return route.fulfill({ contentType: 'application/json', body: JSON.stringify(table) });
      });
      // The new tab is another page of the same context.
      await opened.context().route(new URL('help/manual.html', options.url).href,
                                   (route) => route.fulfill({ contentType: 'text/html', body: '<title>Manual</title>' }));
    },
  });
  const opened = [];
  context.on('page', (tab) => opened.push(tab));
  const hears = (line) => page.waitForFunction(
      (l) => [...document.getElementById('said').children].some((p) => p.textContent === l),
      line, { timeout: kSettleMs });
  const run = await pagePoint(page, 20, 467);
  const typeAndClose = async (name, key) => {
    await page.mouse.click(run.x, run.y);
    await waitForShot(page, 'run-dialog', canvasOf);
    for (const key of name) await page.keyboard.press(key);
    await page.keyboard.press(key);
  };

  await typeAndClose('manual', 'Escape');
  await typeAndClose('calc', 'Enter');
  await hears('No program named calc.');
  assert.equal(asked.length, 1, 'the table is asked for once Run closes with a name, and once');
  for (const name of ['evil', 'data']) {
    await typeAndClose(name, 'Enter');
    await hears(`No program named ${name}.`);
  }
  const tab = context.waitForEvent('page', { timeout: kSettleMs });
  await typeAndClose('manual', 'Enter');
  await hears('Opening MANUAL in a new tab.');
  const manual = await tab;
  await manual.waitForLoadState();
  assert.equal(manual.url(), new URL('help/manual.html', options.url).href);
  assert.equal(opened.length, 1, `only the manual opened: ${opened.map((p) => p.url())}`);
  assert.equal(asked.length, 1);
  await context.close();
});

test('a programs table of another site is not asked for', async () => {
  const elsewhere = [];
  const { context, page } = await openPage(browser, options.url + '?programs=https://elsewhere.example/p.json', {
    width: 1400, height: 1000, device: { serviceWorkers: 'block' },
    prepare: async (opened) => {
      await opened.route('https://elsewhere.example/**', (route) => {
        elsewhere.push(route.request().url());
        return route.fulfill({ contentType: 'application/json', body: '{"GAME": "https://elsewhere.example/"}' });
      });
    },
  });
  const warned = [];
  page.on('console', (message) => warned.push(message.text()));
  const run = await pagePoint(page, 20, 467);
  await page.mouse.click(run.x, run.y);
  await waitForShot(page, 'run-dialog', canvasOf);
  for (const key of 'game') await page.keyboard.press(key);
  await page.keyboard.press('Enter');
  const deadline = Date.now() + kSettleMs;
  while (!warned.some((w) => w.includes('is not on this page\'s site')) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.ok(warned.some((w) => w.includes('ignoring programs=https://elsewhere.example/p.json')),
            warned.join('\n'));
  assert.deepEqual(elsewhere, []);
  assert.equal(context.pages().length, 1);
  await context.close();
});
