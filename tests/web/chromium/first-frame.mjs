import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { kSettleMs, openWithScripts } from './session.mjs';

// What the page fetches before its first frame: the page's script and one program, the one
// without the script runner unless a script is to be shown (and then the script); the capture's
// script and the tab's icon come after.
describe('the first frame', { concurrency: true }, () => {
  const kFetches = [
    { query: '', before: ['desk16.js', 'desk16.wasm', 'page.js'] },
    { query: '?play=shows/wait.script',
      before: ['desk16-play.js', 'desk16-play.wasm', 'page.js', 'wait.script'] },
  ];
  for (const { query, before } of kFetches) {
    test(`with ${query ? '?play=' : 'no parameters'} the first frame waits for ${before.join(', ')} only`, async () => {
      const { context, page: opened } = await openWithScripts(query, { 'wait.script': 'wait 10\n' },
                                                              { realClock: true });
      await opened.waitForFunction(() => typeof desk16Capture === 'object' &&
          performance.getEntriesByName(new URL('icon-192.png', location.href).href).length > 0,
          null, { timeout: kSettleMs });
      const fetched = await opened.evaluate(() => performance.getEntriesByType('resource').map(
          (entry) => [new URL(entry.name).pathname.replace(/.*\//, ''), entry.startTime]));
      const first = await opened.evaluate(() => desk16.firstFrameMs);
      const names = (list) => list.map(([name]) => name).filter((name) => name !== 'sw.js').sort();
      assert.deepEqual(names(fetched.filter(([, at]) => at <= first)), before);
      assert.deepEqual(names(fetched.filter(([, at]) => at > first)), ['capture.js', 'icon-192.png']);
      await context.close();
    });
  }
});
