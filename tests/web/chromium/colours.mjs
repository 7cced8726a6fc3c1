import assert from 'node:assert/strict';
import { test } from 'node:test';
import { canvasOf, kWidth, openPage, pagePoint } from '../harness.mjs';
import { browser, kSettleMs, options } from './session.mjs';

// The 16 colours as the page must show them, written out on their own, not taken from the palette
// the hosts use (tests/sixteen_colours.h holds the same table for the PNG shots and the window).
const kSixteenColours = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];
// tests/sixteen_colours.h's background tile: 8x8, each column from top to bottom, its rows
// colours 0 to 7 and 8 to 15 by turns. Copies overlap by a column, so colour 7 (and 15) shows
// only in each row's last copy, at x = 637.
const kAllColoursTile = '7,7\r\n' +
  [0, 1, 2, 3, 4, 5, 6, 7].map((c) => Array(8).fill(0).map((_, k) => c + 8 * (k % 2)).join(',')).join('\r\n') +
  '\r\n';

test('every colour reaches the canvas as the table of the 16 colours has it', async () => {
  const { context, page: colours } = await openPage(browser, options.url, { width: 800, height: 600 });
  const at = await pagePoint(colours, 300, 467);
  await colours.mouse.click(at.x, at.y);
  await colours.waitForFunction(() => desk16.state === 'ended', null, { timeout: kSettleMs });
  await colours.evaluate((tile) => FS.writeFile('/data/bg8.ico', tile), kAllColoursTile);
  await colours.click('#start-again');
  // Colour c first shows in the top row of tiles at x = c mod 8 (637 for 7), y = c div 8.
  const wrong = async () => {
    const canvas = await canvasOf(colours);
    const found = [];
    kSixteenColours.forEach((rgb, c) => {
      const x = c % 8 === 7 ? 637 : c % 8, y = Math.floor(c / 8);
      const i = (y * kWidth + x) * 4;
      const shown = canvas.data[i] << 16 | canvas.data[i + 1] << 8 | canvas.data[i + 2];
      if (shown !== rgb) found.push(`colour ${c} at ${x},${y} is #${shown.toString(16).padStart(6, '0')}`);
    });
    return found;
  };
  const deadline = Date.now() + kSettleMs;
  let found = await wrong();
  while (found.length > 0 && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    found = await wrong();
  }
  assert.deepEqual(found, []);
  await context.close();
});
