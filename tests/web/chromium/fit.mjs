// The desktop fits every screen it is shown on: phones held upright and on their side, loaded
// either way and turned, and a laptop's display at 175 %. At each, the whole desktop is on the
// screen at the largest whole number of device pixels a desktop pixel (eighths below one), the
// page unzoomed, the canvas on whole device pixels: every desktop pixel a block of the same size.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { PNG } from 'pngjs';
import path from 'node:path';
import { canvasOf, kHeight, kWidth, openPage, pagePoint, readPng } from '../harness.mjs';
import { browser, download, kSettleMs, options, waitForShot } from './session.mjs';

// CSS pixels of the screen upright, device pixels a CSS pixel, and the factor expected upright
// and on its side, worked out by hand from the device pixels each way.
const kPhones = [
  { name: 'iPhone 13', size: [390, 844], ratio: 3, upright: 1, side: 2 },     // 1170, 2532x1170
  { name: 'Pixel 5', size: [393, 851], ratio: 3, upright: 1, side: 2 },       // 1179, 2553x1179
  { name: 'Galaxy S8', size: [360, 740], ratio: 3, upright: 1, side: 2 },     // 1080, 2220x1080
  { name: 'iPhone SE', size: [320, 568], ratio: 2, upright: 1, side: 1 },     // 640 exactly, 1136x640
  { name: '412x915', size: [412, 915], ratio: 2.625, upright: 1, side: 2 },   // 1081, 2401x1081
  { name: '430x932', size: [430, 932], ratio: 3, upright: 2, side: 2 },       // 1290, 2796x1290
  { name: '375x667', size: [375, 667], ratio: 2, upright: 1, side: 1 },       // 750, 1334x750
  { name: '412x732', size: [412, 732], ratio: 3.5, upright: 2, side: 3 },     // 1442, 2562x1442
  { name: '360x640', size: [360, 640], ratio: 1.5, upright: 0.75, side: 1 },  // 540: 6/8, 960x540
];

// Where the canvas is and what the page's zoom is, as the page sees them.
const placement = (page) => page.evaluate(() => {
  const box = document.getElementById('screen').getBoundingClientRect();
  const root = document.documentElement;
  return { left: box.left, top: box.top, width: box.width, height: box.height,
           roomX: root.clientWidth, roomY: root.clientHeight, zoom: visualViewport.scale,
           ratio: devicePixelRatio };
});

// The canvas as the screen shows it, cut from a screenshot of the whole page in device pixels.
async function shownCanvas(page, at) {
  const png = PNG.sync.read(await page.screenshot());
  const left = Math.round(at.left * at.ratio), top = Math.round(at.top * at.ratio);
  const width = Math.round(at.width * at.ratio), height = Math.round(at.height * at.ratio);
  const data = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    png.data.copy(data, y * width * 4, ((top + y) * png.width + left) * 4,
                  ((top + y) * png.width + left + width) * 4);
  }
  return { width, height, data };
}

// What is wrong with the canvas's place for `factor`: nothing, once the page has fitted it.
function misfit(at, factor) {
  const device = (css) => css * at.ratio;
  const whole = (css) => Math.abs(device(css) - Math.round(device(css))) < 0.05;
  if (at.zoom !== 1) return `the page is zoomed ${at.zoom}x`;
  if (Math.abs(device(at.width) - kWidth * factor) > 0.05 ||
      Math.abs(device(at.height) - kHeight * factor) > 0.05) {
    return `the canvas is ${device(at.width)}x${device(at.height)} device pixels, not ${factor}x`;
  }
  if (at.left < 0 || at.top < 0 || at.left + at.width > at.roomX + 0.01 ||
      at.top + at.height > at.roomY + 0.01) {
    return `the canvas at ${at.left},${at.top} is not all on the ${at.roomX}x${at.roomY} screen`;
  }
  if (!whole(at.left) || !whole(at.top)) {
    return `the canvas starts at ${device(at.left)},${device(at.top)} device pixels`;
  }
  return null;
}

// Waits for the canvas to fit at `factor` (a turn is answered at the page's next resize event),
// then compares what the screen shows with the headless shot, block by block.
async function expectFit(page, factor) {
  const deadline = Date.now() + kSettleMs;
  let at, wrong;
  while ((wrong = misfit(at = await placement(page), factor)) !== null && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.equal(wrong, null);
  if (Number.isInteger(factor)) await waitForShot(page, 'desktop', (on) => shownCanvas(on, at));
}

const turn = (page, [width, height]) => page.setViewportSize({ width, height });

describe('the desktop fits the screen', { concurrency: true }, () => {
  for (const { name, size: [w, h], ratio, upright, side } of kPhones) {
    const device = { deviceScaleFactor: ratio, isMobile: true, hasTouch: true };
    test(`${name} (${w}x${h} at ${ratio}): upright ${upright}, on its side ${side}, turned both ways`, async () => {
      const { context, page } = await openPage(browser, options.url, { width: w, height: h, device });
      await expectFit(page, upright);
      await turn(page, [h, w]);
      await expectFit(page, side);
      await turn(page, [w, h]);
      await expectFit(page, upright);
      await context.close();

      const sideways = await openPage(browser, options.url, { width: h, height: w, device });
      await expectFit(sideways.page, side);
      await turn(sideways.page, [w, h]);
      await expectFit(sideways.page, upright);
      await sideways.context.close();
    });
  }

  // A display of 1925x1085 at 175 %: centred, the canvas would start at 322.5 device pixels.
  // (The screen's CSS size is chosen whole in device pixels, as a real display's is: an
  // emulated one of 1101x619 CSS pixels, 1926.75 device pixels wide, is drawn scaled.)
  test('a laptop at 175 % (1100x620 CSS pixels): 2 device pixels a pixel, all of the same width', async () => {
    const { context, page } = await openPage(browser, options.url,
                                             { width: 1100, height: 620, device: { deviceScaleFactor: 1.75 } });
    await expectFit(page, 2);
    await context.close();
  });
});

// With ?fill, the desktop at the largest size that fits its shape, which is seldom a whole
// factor. Seen on the screen, each desktop pixel is the shot's colour on every device pixel but
// those at its block's edges, where one blended line may fall (a block 3.2 device pixels wide
// has one or two inner pixels each way, all compared); the pointer lands on the pixel under it,
// and a shot is the program's 640x480 picture.
const kFill = '?fill';

// The desktop pixels whose block, seen on the screen, is not the shot's colour inside its edges
// (a block with no inner device pixel counts as not).
function unsharpPixels(screen, at, shot) {
  const scale = at.width * at.ratio / kWidth;  // device pixels a desktop pixel
  const left = at.left * at.ratio, top = at.top * at.ratio;
  const inner = (origin, limit) => {  // each device pixel inside a block: the block's, or -1
    const of = (device) => Math.floor((device + 0.5 - origin) / scale);
    return Array.from({ length: limit }, (_, d) =>
      of(d - 1) === of(d) && of(d) === of(d + 1) && of(d) >= 0 && of(d) < limit ? of(d) : -1);
  };
  const columns = inner(left, screen.width), rows = inner(top, screen.height);
  const sharp = new Uint8Array(kWidth * kHeight).fill(1), seen = new Uint8Array(kWidth * kHeight);
  for (let dy = 0; dy < screen.height; ++dy) {
    if (rows[dy] < 0 || rows[dy] >= kHeight) continue;
    for (let dx = 0; dx < screen.width; ++dx) {
      if (columns[dx] < 0 || columns[dx] >= kWidth) continue;
      const pixel = rows[dy] * kWidth + columns[dx];
      const i = (dy * screen.width + dx) * 4;
      seen[pixel] = 1;
      for (let c = 0; c < 3; ++c) if (screen.data[i + c] !== shot.data[pixel * 4 + c]) sharp[pixel] = 0;
    }
  }
  const wrong = [];
  for (let p = 0; p < kWidth * kHeight; ++p) if (!sharp[p] || !seen[p]) wrong.push(p);
  return wrong;
}

// What is wrong with the filled desktop's place: nothing once it fills one way, centred.
function misfill(at) {
  const scale = Math.min(at.roomX / kWidth, at.roomY / kHeight) * at.ratio;
  const device = (css) => css * at.ratio;
  if (at.zoom !== 1) return `the page is zoomed ${at.zoom}x`;
  if (Math.abs(device(at.width) - kWidth * scale) > 0.05 ||
      Math.abs(device(at.height) - kHeight * scale) > 0.05) {
    return `the canvas is ${device(at.width)}x${device(at.height)} device pixels, not ${scale}x`;
  }
  const centred = (start, size, room) => Math.abs(2 * start + size - room) <= 2 / at.ratio;
  if (!centred(at.left, at.width, at.roomX) || !centred(at.top, at.height, at.roomY)) {
    return `the canvas at ${at.left},${at.top} is not centred on the ${at.roomX}x${at.roomY} screen`;
  }
  return null;
}

// Waits for the desktop to fill the screen, and for the program's picture and the screen to
// show the shot `name`, the screen sharp inside each block (`sharp`: false where no block has
// an inside).
async function expectFill(page, name, sharp = true) {
  const deadline = Date.now() + kSettleMs;
  let at, wrong;
  while ((wrong = misfill(at = await placement(page))) !== null && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.equal(wrong, null);
  await waitForShot(page, name, canvasOf);
  if (!sharp) return;
  const shot = readPng(path.join(options.shots, `${name}.png`));
  for (;;) {
    const unsharp = unsharpPixels(await shownPage(page), at, shot);
    if (unsharp.length === 0) return;
    if (Date.now() > deadline) {
      const p = unsharp[0];
      assert.fail(`${unsharp.length} pixels are not sharp blocks of ${name}.png, the first at ` +
                  `${p % kWidth},${Math.floor(p / kWidth)}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const shownPage = async (page) => {
  const png = PNG.sync.read(await page.screenshot());
  return { width: png.width, height: png.height, data: png.data };
};

async function moveTo(page, x, y) {
  const at = await pagePoint(page, x, y);
  await page.mouse.move(at.x, at.y);
}

describe('with ?fill, the desktop fills the screen', { concurrency: true }, () => {
  test('a laptop of 1366x768 at 200 % (3.2 device pixels a pixel), then 1920x1080 (4.5)', async () => {
    const { context, page } = await openPage(browser, options.url + kFill,
                                             { width: 1366, height: 768, device: { deviceScaleFactor: 2 } });
    await expectFill(page, 'desktop');
    await moveTo(page, 20, 467);
    await expectFill(page, 'at-run');
    await turn(page, [1920, 1080]);
    await expectFill(page, 'at-run');
    const shot = readPng(await download(page, 'desk16-screenshot'));
    const want = readPng(path.join(options.shots, 'at-run.png'));
    assert.deepEqual([shot.width, shot.height], [kWidth, kHeight]);
    assert.ok(Buffer.compare(shot.data, want.data) === 0, 'the screenshot is not the headless shot');
    await context.close();
  });

  // 1.6 device pixels a pixel: a block has no inside to compare, but the pointer still lands.
  test('a kiosk of 1024x768 at 100 %: the whole screen, the pointer where it is', async () => {
    const { context, page } = await openPage(browser, options.url + kFill, { width: 1024, height: 768 });
    await expectFill(page, 'desktop', false);
    await moveTo(page, 20, 467);
    await expectFill(page, 'at-run', false);
    const box = await page.locator('#screen').boundingBox();
    assert.deepEqual([box.x, box.y, box.width, box.height], [0, 0, 1024, 768]);
    await context.close();
  });
});
