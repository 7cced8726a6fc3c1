import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { test } from 'node:test';
import { canvasOf, openPage } from '../harness.mjs';
import { browser, options, waitForShot } from './session.mjs';

// After one visit the page loads with no network, and the browser can install it as an app. The
// page comes from a server of this test's own, which then goes away.
test('after one visit the page loads with no server, and it can be installed', { skip: !options['page-dir'] }, async () => {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                  '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
  const script = 'clock 13:07:00.00 12-22-2026\nwait 10\nmove 20 467\nwait 10\nclick 20 467\nwait 50\n';
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname.slice(1) || 'index.html';
    if (name === 'shows/run.script') return response.writeHead(200).end(script);
    fs.readFile(path.join(options['page-dir'], path.basename(name)), (error, body) => {
      if (error) return response.writeHead(404).end();
      response.writeHead(200, { 'Content-Type': types[path.extname(name)] ?? 'application/octet-stream' });
      response.end(body);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const { context, page: visited } = await openPage(browser, origin + '?clock=2026-12-22T13:07');
  await visited.evaluate(() => navigator.serviceWorker.ready);
  // A script fetched once, while the page's worker keeps what it fetches.
  await visited.waitForFunction(() => navigator.serviceWorker.controller !== null);
  assert.equal(await visited.evaluate(() => fetch('shows/run.script').then((r) => r.status)), 200);
  const cdp = await context.newCDPSession(visited);
  const { errors } = await cdp.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  // The test's browser context is a private one, where nothing installs; nothing else is missing.
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors.map((e) => e.errorId), ['in-incognito']);

  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
  // A URL never fetched before, with nothing listening: the page's copy answers.
  await visited.goto(origin + '?scale=1&clock=2026-12-22T13:07');
  await visited.waitForFunction(() => globalThis.desk16?.frames > 0, null, { timeout: 60000 });
  await waitForShot(visited, 'desktop', canvasOf);
  assert.equal(await visited.evaluate(() => fetch('index.html', { cache: 'no-store' }).then(() => 'served', () => 'refused')), 'served');
  // The program that shows scripts was kept too, though the first visit never loaded it, and
  // the script fetched once.
  await visited.goto(origin + '?play=shows/run.script');
  await waitForShot(visited, 'run-dialog', canvasOf);
  await context.close();
});
